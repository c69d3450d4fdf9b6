#include "Platform/Animation/AnimationJson.h"

#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "Platform/Engine/Debug.h"

namespace ff {

namespace {

using Json = nlohmann::json;

// Walks the document; the first fault is kept with the member path it was found at.
class Reader {
  public:
    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = where + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

    std::shared_ptr<AnimatorController> Controller(const Json& doc);

  private:
    bool Text(const Json& o, const char* key, const std::string& where, std::string& out,
              bool required) {
        auto it = o.find(key);
        if (it == o.end())
            return !required || Fail(where, std::string("\"") + key + "\" is missing");
        if (!it->is_string()) return Fail(where + "." + key, "must be text");
        out = it->get<std::string>();
        if (required && out.empty()) return Fail(where + "." + key, "must not be empty");
        return true;
    }
    bool Number(const Json& o, const char* key, const std::string& where, float& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_number()) return Fail(where + "." + key, "must be a number");
        out = it->get<float>();
        return true;
    }
    bool Flag(const Json& o, const char* key, const std::string& where, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_boolean()) return Fail(where + "." + key, "must be true or false");
        out = it->get<bool>();
        return true;
    }
    // An optional array member; null when absent, and a fault when not an array.
    const Json* Array(const Json& o, const char* key, const std::string& where) {
        auto it = o.find(key);
        if (it == o.end()) return nullptr;
        if (!it->is_array()) {
            Fail(where + "." + key, "must be an array");
            return nullptr;
        }
        return &*it;
    }

    bool Parameter(const Json& p, const std::string& where, AnimatorController& c);
    bool Clip(const Json& j, const std::string& where);
    bool Curve(const Json& j, const std::string& where, AnimationClip& clip);
    bool Event(const Json& j, const std::string& where, AnimationClip& clip);
    bool State(const Json& j, const std::string& where, AnimatorController& c);
    bool Transition(const Json& j, const std::string& where, AnimatorController& c);

    std::string error_;
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> clips_;
};

std::optional<AnimatorParameterType> ParameterType(std::string_view name) {
    if (name == "float") return AnimatorParameterType::Float;
    if (name == "int") return AnimatorParameterType::Int;
    if (name == "bool") return AnimatorParameterType::Bool;
    if (name == "trigger") return AnimatorParameterType::Trigger;
    return std::nullopt;
}

std::optional<ConditionMode> Mode(std::string_view name) {
    if (name == "if") return ConditionMode::If;
    if (name == "ifNot") return ConditionMode::IfNot;
    if (name == "greater") return ConditionMode::Greater;
    if (name == "less") return ConditionMode::Less;
    if (name == "equals") return ConditionMode::Equals;
    if (name == "notEqual") return ConditionMode::NotEqual;
    return std::nullopt;
}

std::optional<AnimatedProperty> Property(std::string_view name) {
    if (name == "position") return AnimatedProperty::LocalPosition;
    if (name == "rotation") return AnimatedProperty::LocalRotation;
    if (name == "scale") return AnimatedProperty::LocalScale;
    return std::nullopt;
}

bool Reader::Parameter(const Json& p, const std::string& where, AnimatorController& c) {
    if (!p.is_object()) return Fail(where, "must be an object");
    AnimatorParameter parameter;
    std::string type = "float";
    if (!Text(p, "name", where, parameter.name, true) || !Text(p, "type", where, type, false))
        return false;
    auto kind = ParameterType(type);
    if (!kind) return Fail(where + ".type", "unknown parameter type \"" + type + "\"");
    parameter.type = *kind;
    auto d = p.find("default");
    if (d != p.end()) {
        if (d->is_boolean())
            parameter.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
        else if (d->is_number())
            parameter.defaultValue = d->get<float>();
        else
            return Fail(where + ".default", "must be a number or true/false");
    }
    c.AddParameter(std::move(parameter));
    return true;
}

bool Reader::Curve(const Json& j, const std::string& where, AnimationClip& clip) {
    if (!j.is_object()) return Fail(where, "must be an object");
    std::string path, propertyName, interpolation = "linear";
    if (!Text(j, "path", where, path, false) || !Text(j, "property", where, propertyName, true) ||
        !Text(j, "interpolation", where, interpolation, false))
        return false;
    auto property = Property(propertyName);
    if (!property) return Fail(where + ".property", "unknown property \"" + propertyName + "\"");
    if (interpolation != "linear" && interpolation != "constant")
        return Fail(where + ".interpolation", "must be \"linear\" or \"constant\"");
    const Json* keys = Array(j, "keys", where);
    if (failed()) return false;
    if (!keys || keys->empty()) return Fail(where + ".keys", "needs at least one key");
    for (size_t k = 0; k < keys->size(); ++k) {
        const Json& key = (*keys)[k];
        const std::string at = where + ".keys[" + std::to_string(k) + "]";
        if (!key.is_array() || key.size() != 4) return Fail(at, "must be [time, x, y, z]");
        for (const Json& n : key)
            if (!n.is_number()) return Fail(at, "must hold numbers only");
        const float t = key[0].get<float>();
        const Vector3 v{key[1].get<float>(), key[2].get<float>(), key[3].get<float>()};
        if (t < 0) return Fail(at, "time must not be negative");
        switch (*property) {
            case AnimatedProperty::LocalPosition:
                clip.AddPositionKey(path, t, v);
                break;
            case AnimatedProperty::LocalRotation:
                clip.AddEulerKey(path, t, v);
                break;
            case AnimatedProperty::LocalScale:
                clip.AddScaleKey(path, t, v);
                break;
        }
    }
    clip.SetInterpolation(
        path, *property,
        interpolation == "constant" ? Interpolation::Constant : Interpolation::Linear);
    return true;
}

bool Reader::Event(const Json& j, const std::string& where, AnimationClip& clip) {
    if (!j.is_object()) return Fail(where, "must be an object");
    AnimationEvent event;
    float intParameter = 0;
    if (!Text(j, "function", where, event.functionName, true) ||
        !Number(j, "time", where, event.time) ||
        !Text(j, "string", where, event.stringParameter, false) ||
        !Number(j, "float", where, event.floatParameter) || !Number(j, "int", where, intParameter))
        return false;
    if (event.time < 0) return Fail(where + ".time", "must not be negative");
    event.intParameter = static_cast<int>(intParameter);
    clip.AddEvent(std::move(event));
    return true;
}

bool Reader::Clip(const Json& j, const std::string& where) {
    if (!j.is_object()) return Fail(where, "must be an object");
    std::string name;
    bool loop = false;
    float length = -1;
    if (!Text(j, "name", where, name, true) || !Flag(j, "loop", where, loop) ||
        !Number(j, "length", where, length))
        return false;
    if (clips_.count(name)) return Fail(where + ".name", "a second clip named \"" + name + "\"");
    auto clip = std::make_shared<AnimationClip>(name, loop);
    if (j.contains("length")) {
        if (length < 0) return Fail(where + ".length", "must not be negative");
        clip->SetLength(length);
    }
    if (const Json* curves = Array(j, "curves", where))
        for (size_t i = 0; i < curves->size(); ++i)
            if (!Curve((*curves)[i], where + ".curves[" + std::to_string(i) + "]", *clip))
                return false;
    if (const Json* events = Array(j, "events", where))
        for (size_t i = 0; i < events->size(); ++i)
            if (!Event((*events)[i], where + ".events[" + std::to_string(i) + "]", *clip))
                return false;
    if (failed()) return false;
    clips_.emplace(name, std::move(clip));
    return true;
}

bool Reader::State(const Json& j, const std::string& where, AnimatorController& c) {
    if (!j.is_object()) return Fail(where, "must be an object");
    std::string name, clipName, speedParameter;
    float speed = 1;
    if (!Text(j, "name", where, name, true) || !Text(j, "clip", where, clipName, false) ||
        !Text(j, "speedParameter", where, speedParameter, false) ||
        !Number(j, "speed", where, speed))
        return false;
    if (c.StateIndex(name) >= 0)
        return Fail(where + ".name", "a second state named \"" + name + "\"");
    std::shared_ptr<AnimationClip> clip;
    if (!clipName.empty()) {
        auto it = clips_.find(clipName);
        if (it == clips_.end()) return Fail(where + ".clip", "no clip named \"" + clipName + "\"");
        clip = it->second;
    }
    if (!speedParameter.empty()) {
        int p = c.ParameterIndex(speedParameter);
        if (p < 0 || c.parameters()[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
            return Fail(where + ".speedParameter", "no float parameter \"" + speedParameter + "\"");
    }
    c.AddState(name, std::move(clip)).Speed(speed).SpeedParameter(speedParameter);
    return true;
}

bool Reader::Transition(const Json& j, const std::string& where, AnimatorController& c) {
    if (!j.is_object()) return Fail(where, "must be an object");
    std::string from, to;
    float duration = 0, exitTime = 1;
    bool toSelf = false;
    if (!Text(j, "from", where, from, false) || !Text(j, "to", where, to, true) ||
        !Number(j, "duration", where, duration) || !Number(j, "exitTime", where, exitTime) ||
        !Flag(j, "toSelf", where, toSelf))
        return false;
    if (!from.empty() && c.StateIndex(from) < 0)
        return Fail(where + ".from", "no state named \"" + from + "\"");
    if (c.StateIndex(to) < 0) return Fail(where + ".to", "no state named \"" + to + "\"");
    AnimatorTransition& t = c.AddTransition(from, to).Duration(duration).ToSelf(toSelf);
    if (j.contains("exitTime")) t.ExitTime(exitTime);
    if (const Json* conditions = Array(j, "conditions", where)) {
        for (size_t i = 0; i < conditions->size(); ++i) {
            const Json& cj = (*conditions)[i];
            const std::string at = where + ".conditions[" + std::to_string(i) + "]";
            if (!cj.is_object()) return Fail(at, "must be an object");
            std::string modeName, parameter;
            float threshold = 0;
            if (!Text(cj, "mode", at, modeName, true) ||
                !Text(cj, "parameter", at, parameter, true) ||
                !Number(cj, "threshold", at, threshold))
                return false;
            auto mode = Mode(modeName);
            if (!mode) return Fail(at + ".mode", "unknown condition mode \"" + modeName + "\"");
            if (c.ParameterIndex(parameter) < 0)
                return Fail(at + ".parameter", "no parameter named \"" + parameter + "\"");
            t.When(*mode, parameter, threshold);
        }
    }
    if (failed()) return false;
    if (t.conditions.empty() && !t.hasExitTime)
        return Fail(where, "needs a condition or an exit time");
    return true;
}

std::shared_ptr<AnimatorController> Reader::Controller(const Json& doc) {
    if (!doc.is_object()) {
        Fail("$", "must be an object");
        return nullptr;
    }
    std::string name, defaultState;
    if (!Text(doc, "name", "$", name, true) || !Text(doc, "defaultState", "$", defaultState, false))
        return nullptr;
    auto c = std::make_shared<AnimatorController>(name);
    auto each = [&](const char* key, auto&& read) {
        const Json* items = Array(doc, key, "$");
        if (!items) return !failed();
        for (size_t i = 0; i < items->size(); ++i)
            if (!read((*items)[i], std::string("$.") + key + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    };
    bool ok = each("parameters",
                   [&](const Json& j, const std::string& w) { return Parameter(j, w, *c); }) &&
              each("clips", [&](const Json& j, const std::string& w) { return Clip(j, w); }) &&
              each("states", [&](const Json& j, const std::string& w) { return State(j, w, *c); });
    if (ok && c->states().empty()) ok = Fail("$.states", "needs at least one state");
    ok = ok && each("transitions",
                    [&](const Json& j, const std::string& w) { return Transition(j, w, *c); });
    if (ok && !defaultState.empty()) {
        if (c->StateIndex(defaultState) < 0)
            ok = Fail("$.defaultState", "no state named \"" + defaultState + "\"");
        else
            c->SetDefaultState(defaultState);
    }
    return ok ? c : nullptr;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimationJson::ReadController(std::string_view text,
                                                                  std::string_view source) {
    Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        Debug::LogError("Animation controller from " + std::string(source) + " is not valid JSON");
        return nullptr;
    }
    Reader reader;
    auto controller = reader.Controller(doc);
    if (!controller)
        Debug::LogError("Animation controller from " + std::string(source) + ": " + reader.error());
    return controller;
}

std::shared_ptr<AnimatorController> AnimationJson::LoadController(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Animation controller file " + path + " cannot be opened");
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadController(text, path);
}

}  // namespace ff
