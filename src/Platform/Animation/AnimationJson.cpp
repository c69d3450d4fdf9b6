/*
 * Builds an animator controller from a JSON document, given as text or as a file path. A syntax
 * error ends the load at once. After that, ControllerReader walks the parsed tree and keeps going
 * past faults, so one log message can report several of them. The controller it fills is handed
 * out only if the reader recorded no fault; otherwise the caller gets null. Parameters, clips,
 * states and transitions are read in that order because later parts refer to earlier ones by name.
 */
#include "Platform/Animation/AnimationJson.h"

#include <map>

#include "Platform/Data/Json.h"
#include "Platform/Engine/Debug.h"

namespace ff {

namespace {

using data::Choice;
using data::Field;

constexpr data::Range kNotNegative{.min = 0};

// A name that other members refer to: present and not empty.
std::string Name(Field field) {
    // Only an empty string that is really there is failed here; a missing member or another type
    // is left to the String() call.
    std::string name = field.String();
    if (field.Exists() && name.empty() && field.value()->IsString())
        field.Fail("must not be empty");
    return name;
}

// Fills a controller; every fault is left in the Field's reader.
class ControllerReader {
  public:
    // The order of the sections matters: states look up clips and parameters, and transitions and
    // the default state look up states. Within the JSON the sections may stand in any order.
    std::shared_ptr<AnimatorController> Read(Field root) {
        if (!root.ExpectObject()) return nullptr;
        controller_ = std::make_shared<AnimatorController>(Name(root["name"]));
        for (Field p : root["parameters"].OptionalItems()) Parameter(p);
        for (Field c : root["clips"].OptionalItems()) Clip(c);
        const auto states = root["states"].Items();
        // Reports only an array that is present but empty; a missing or mistyped member is left to
        // Items().
        if (root["states"].Exists() && root["states"].value()->IsArray() && states.empty())
            root["states"].Fail("needs at least one state");
        for (Field s : states) State(s);
        for (Field t : root["transitions"].OptionalItems()) Transition(t);
        if (Field d = root["defaultState"]; d.Exists()) {
            // The lookup comes after all states are added. An unknown name is reported only for a
            // string, since otherwise there is no name to quote.
            const std::string name = d.String();
            if (controller_->StateIndex(name) >= 0)
                controller_->SetDefaultState(name);
            else if (d.value()->IsString())
                d.Fail("no state named \"" + name + "\"");
        }
        return controller_;
    }

  private:
    void Parameter(Field p) {
        AnimatorParameter parameter;
        parameter.name = Name(p["name"]);
        parameter.type =
            p["type"].Enum<AnimatorParameterType>({{"float", AnimatorParameterType::Float},
                                                   {"int", AnimatorParameterType::Int},
                                                   {"bool", AnimatorParameterType::Bool},
                                                   {"trigger", AnimatorParameterType::Trigger}},
                                                  AnimatorParameterType::Float);
        // Defaults are stored as a float whatever the parameter type, so true becomes 1 and false
        // 0. Looking at the raw value first lets both booleans and numbers through.
        if (const data::Value* d = p["default"].value()) {
            if (d->IsBool())
                parameter.defaultValue = d->AsBool() ? 1.0f : 0.0f;
            else
                parameter.defaultValue = p["default"].Float(0.0f);
        }
        controller_->AddParameter(std::move(parameter));
    }

    // Two entries with the same path and property fill one curve: a later key at the same time
    // replaces the earlier one, and the later interpolation applies to the whole curve.
    void Curve(Field j, AnimationClip& clip) {
        const std::string path = j["path"].String("");
        const auto property =
            j["property"].Enum<AnimatedProperty>({{"position", AnimatedProperty::LocalPosition},
                                                  {"rotation", AnimatedProperty::LocalRotation},
                                                  {"scale", AnimatedProperty::LocalScale}});
        const auto interpolation = j["interpolation"].Enum<Interpolation>(
            {{"linear", Interpolation::Linear}, {"constant", Interpolation::Constant}},
            Interpolation::Linear);
        const auto keys = j["keys"].Items();
        if (j["keys"].Exists() && j["keys"].value()->IsArray() && keys.empty())
            j["keys"].Fail("needs at least one key");
        for (Field key : keys) {
            // The size check makes the four index reads below valid. A bad key is skipped but the
            // loop goes on, so faults in later keys are reported too.
            if (!key.Exists() || !key.value()->IsArray() || key.value()->Items().size() != 4) {
                key.FailExpecting("[time, x, y, z]");
                continue;
            }
            const float t = key[0].Float(kNotNegative);
            const Vector3 v{key[1].Float(), key[2].Float(), key[3].Float()};
            switch (property) {
                case AnimatedProperty::LocalPosition:
                    clip.AddPositionKey(path, t, v);
                    break;
                case AnimatedProperty::LocalRotation:
                    // Rotation keys are Euler degrees: [0.5, 0, 90, 0] sets the angles (0, 90, 0)
                    // at half a second.
                    clip.AddEulerKey(path, t, v);
                    break;
                case AnimatedProperty::LocalScale:
                    clip.AddScaleKey(path, t, v);
                    break;
            }
        }
        clip.SetInterpolation(path, property, interpolation);
    }

    void Event(Field j, AnimationClip& clip) {
        AnimationEvent event;
        event.functionName = Name(j["function"]);
        event.time = j["time"].Float(0.0f, kNotNegative);
        event.stringParameter = j["string"].String("");
        event.floatParameter = j["float"].Float(0.0f);
        event.intParameter = j["int"].Int(0);
        // AddEvent sorts by time, so the document order matters only between events at the same
        // time.
        clip.AddEvent(std::move(event));
    }

    void Clip(Field j) {
        const std::string name = Name(j["name"]);
        // A duplicate is recorded as a fault but still read, so faults inside it show up as well.
        // The emplace at the end keeps the first clip of that name.
        if (clips_.count(name)) j["name"].Fail("a second clip named \"" + name + "\"");
        auto clip = std::make_shared<AnimationClip>(name, j["loop"].Bool(false));
        // Set only when given: an absent length leaves the clip to derive it from its keys and
        // events, while an explicit 0 stays 0.
        if (j["length"].Exists()) clip->SetLength(j["length"].Float(0.0f, kNotNegative));
        for (Field curve : j["curves"].OptionalItems()) Curve(curve, *clip);
        for (Field event : j["events"].OptionalItems()) Event(event, *clip);
        clips_.emplace(name, std::move(clip));
    }

    void State(Field j) {
        const std::string name = Name(j["name"]);
        if (controller_->StateIndex(name) >= 0)
            j["name"].Fail("a second state named \"" + name + "\"");
        std::shared_ptr<AnimationClip> clip;
        // The clip is optional, and a state without one is added with a null clip. States that
        // name the same clip share one object.
        if (const std::string clipName = j["clip"].String(""); !clipName.empty()) {
            auto it = clips_.find(clipName);
            if (it != clips_.end())
                clip = it->second;
            else
                j["clip"].Fail("no clip named \"" + clipName + "\"");
        }
        const std::string speedParameter = j["speedParameter"].String("");
        if (!speedParameter.empty()) {
            // A negative index means not found and must be tested before it is used as a
            // subscript. A parameter of another type, such as a bool, is refused as well.
            const int p = controller_->ParameterIndex(speedParameter);
            if (p < 0 || controller_->parameters()[static_cast<size_t>(p)].type !=
                             AnimatorParameterType::Float)
                j["speedParameter"].Fail("no float parameter \"" + speedParameter + "\"");
        }
        controller_->AddState(name, std::move(clip))
            .Speed(j["speed"].Float(1.0f))
            .SpeedParameter(speedParameter);
    }

    // An empty or absent "from" skips the lookup and is passed on as it is, while "to" has to name
    // a state. Both names are checked against the states already added.
    void Transition(Field j) {
        const std::string from = j["from"].String("");
        const std::string to = Name(j["to"]);
        if (!from.empty() && controller_->StateIndex(from) < 0)
            j["from"].Fail("no state named \"" + from + "\"");
        if (!to.empty() && controller_->StateIndex(to) < 0)
            j["to"].Fail("no state named \"" + to + "\"");
        AnimatorTransition& t = controller_->AddTransition(from, to)
                                    .Duration(j["duration"].Float(0.0f, kNotNegative))
                                    .ToSelf(j["toSelf"].Bool(false));
        // Applied only when present, because the check at the end has to tell a given exit time
        // from none.
        if (j["exitTime"].Exists()) t.ExitTime(j["exitTime"].Float(1.0f));
        for (Field c : j["conditions"].OptionalItems()) {
            const auto mode =
                c["mode"].Enum<ConditionMode>({{"if", ConditionMode::If},
                                               {"ifNot", ConditionMode::IfNot},
                                               {"greater", ConditionMode::Greater},
                                               {"less", ConditionMode::Less},
                                               {"equals", ConditionMode::Equals},
                                               {"notEqual", ConditionMode::NotEqual}});
            const std::string parameter = Name(c["parameter"]);
            if (!parameter.empty() && controller_->ParameterIndex(parameter) < 0)
                c["parameter"].Fail("no parameter named \"" + parameter + "\"");
            // The condition is added even if its parameter is unknown; the fault already recorded
            // keeps the controller from being handed out.
            t.When(mode, parameter, c["threshold"].Float(0.0f));
        }
        // A transition with only "from" and "to" is refused; adding "exitTime": 1 or one condition
        // is enough to satisfy this.
        if (t.conditions.empty() && !t.hasExitTime) j.Fail("needs a condition or an exit time");
    }

    std::shared_ptr<AnimatorController> controller_;
    // Needed only to resolve names while states are read. The states hold their own shared
    // references, so a clip that no state uses goes away with the reader.
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> clips_;
};

std::shared_ptr<AnimatorController> ReadDocument(const data::Document& document) {
    data::Reader reader(document);
    // A fresh ControllerReader for each document, so no clip names carry over from an earlier one.
    auto controller = ControllerReader().Read(reader.Root());
    if (reader.ok()) return controller;
    Debug::LogError("Animation controller refused:\n" + reader.Message());
    return nullptr;
}

}  // namespace

// Null means the document was refused and the reason already logged, both for syntax errors here
// and for faults found in ReadDocument.
std::shared_ptr<AnimatorController> AnimationJson::ReadController(std::string_view text,
                                                                  std::string_view source) {
    data::Error error;
    auto document = data::Parse(text, source, error);
    if (!document) {
        Debug::LogError("Animation controller refused: " + error.ToString());
        return nullptr;
    }
    return ReadDocument(*document);
}

// Differs from ReadController only in where the text comes from; a file that ParseFile gives no
// document for is logged and returns null in the same way.
std::shared_ptr<AnimatorController> AnimationJson::LoadController(const std::string& path) {
    data::Error error;
    auto document = data::ParseFile(path, error);
    if (!document) {
        Debug::LogError("Animation controller refused: " + error.ToString());
        return nullptr;
    }
    return ReadDocument(*document);
}

}  // namespace ff
