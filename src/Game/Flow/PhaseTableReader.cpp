#include "Game/Flow/PhaseTableReader.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Collects the first fault with its place, so that every check reads as one line.
class Reader {
  public:
    explicit Reader(std::string_view source) : source_(source) {}

    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = std::string(source_) + ": " + where + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    bool String(const json& node, const char* key, const std::string& where, std::string& out,
                bool required) {
        auto it = node.find(key);
        if (it == node.end() || it->is_null()) {
            if (required)
                return Fail(where, std::string("\"") + key + "\" is missing; give it a text");
            return true;
        }
        if (!it->is_string()) return Fail(where, std::string("\"") + key + "\" must be a text");
        out = it->get<std::string>();
        return true;
    }
    bool Bool(const json& node, const char* key, const std::string& where, bool& out) {
        auto it = node.find(key);
        if (it == node.end()) return true;  // flags default to false
        if (!it->is_boolean())
            return Fail(where, std::string("\"") + key + "\" must be true or false");
        out = it->get<bool>();
        return true;
    }
    bool Number(const json& node, const char* key, const std::string& where, float& out, float min,
                float max, bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required)
                return Fail(where, std::string("\"") + key + "\" is missing; give it a number");
            return true;
        }
        if (!it->is_number()) return Fail(where, std::string("\"") + key + "\" must be a number");
        const double value = it->get<double>();
        if (!(value >= min && value <= max))
            return Fail(where, std::string("\"") + key + "\" is " + it->dump() +
                                   "; it must lie in " + std::to_string(min) + ".." +
                                   std::to_string(max));
        out = static_cast<float>(value);
        return true;
    }
    bool Vector(const json& node, const char* key, const std::string& where, ff::Vector3& out,
                bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required)
                return Fail(where, std::string("\"") + key + "\" is missing; give [x, y, z]");
            return true;
        }
        if (!it->is_array() || it->size() != 3 ||
            !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); }))
            return Fail(where, std::string("\"") + key + "\" must be three numbers [x, y, z]");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    }
    bool Color(const json& node, const char* key, const std::string& where, ff::Color& out) {
        std::string text;
        if (!String(node, key, where, text, false)) return false;
        if (text.empty()) return true;
        if (text.size() != 7 || text[0] != '#' ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return Fail(where, std::string("\"") + key + "\" must be a colour like \"#a0b0c0\"");
        out = ff::Color::FromHex(static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
        return true;
    }
    const json* Array(const json& node, const char* key, const std::string& where, bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required) Fail(where, std::string("\"") + key + "\" is missing; give a list");
            return nullptr;
        }
        if (!it->is_array()) {
            Fail(where, std::string("\"") + key + "\" must be a list");
            return nullptr;
        }
        return &*it;
    }

  private:
    std::string_view source_;
    std::string error_;
};

bool ReadAnchors(Reader& r, const json& root, PhaseTableDescription& out) {
    const json* anchors = r.Array(root, "anchors", "top level", false);
    if (!anchors) return r.error().empty();
    for (size_t i = 0; i < anchors->size(); ++i) {
        const json& a = (*anchors)[i];
        const std::string where = "anchors[" + std::to_string(i) + "]";
        if (!a.is_object()) return r.Fail(where, "must be an object");
        AnchorDescription d;
        if (!r.String(a, "name", where, d.name, true) ||
            !r.Vector(a, "position", where, d.position, true) ||
            !r.Vector(a, "rotation", where, d.eulerAngles, false))
            return false;
        out.anchors.push_back(std::move(d));
    }
    return true;
}

bool ReadProps(Reader& r, const json& root, PhaseTableDescription& out) {
    static const std::set<std::string> kShapes{"box", "sphere", "capsule", "cylinder"};
    const json* props = r.Array(root, "props", "top level", false);
    if (!props) return r.error().empty();
    for (size_t i = 0; i < props->size(); ++i) {
        const json& p = (*props)[i];
        const std::string where = "props[" + std::to_string(i) + "]";
        if (!p.is_object()) return r.Fail(where, "must be an object");
        PropDescription d;
        if (!r.String(p, "name", where, d.name, true) ||
            !r.String(p, "shape", where, d.shape, true) ||
            !r.Vector(p, "position", where, d.position, true) ||
            !r.Vector(p, "rotation", where, d.eulerAngles, false) ||
            !r.Vector(p, "scale", where, d.scale, false) || !r.Color(p, "color", where, d.color) ||
            !r.Bool(p, "active", where, d.active))
            return false;
        if (!p.contains("active")) d.active = true;
        if (!kShapes.count(d.shape))
            return r.Fail(where,
                          "\"shape\" is \"" + d.shape + "\"; use box, sphere, capsule or cylinder");
        out.props.push_back(std::move(d));
    }
    return true;
}

bool ReadNameList(Reader& r, const json& list, const std::string& where,
                  std::vector<std::string>& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string() || list[i].get<std::string>().empty())
            return r.Fail(where + "[" + std::to_string(i) + "]", "must be an object name");
        out.push_back(list[i].get<std::string>());
    }
    return true;
}

bool ReadPhase(Reader& r, const json& p, const std::string& where, PhaseDescription& d) {
    if (!p.is_object()) return r.Fail(where, "must be an object");
    if (!r.String(p, "name", where, d.name, true) || !r.String(p, "stage", where, d.stage, false) ||
        !r.String(p, "cameraAnchor", where, d.cameraAnchor, false) ||
        !r.Number(p, "cameraFov", where, d.cameraFov, 1.0f, 179.0f, true) ||
        !r.Number(p, "delay", where, d.delay, 0.0f, 3600.0f, false) ||
        !r.Bool(p, "initializeBeforeCameraMovement", where, d.initializeBeforeCameraMovement) ||
        !r.Bool(p, "setActiveSceneObjectBeforeCameraMovement", where,
                d.setActiveSceneObjectBeforeCameraMovement) ||
        !r.Bool(p, "showMainCurrencyGroup", where, d.showMainCurrencyGroup))
        return false;
    if (const json* objects = r.Array(p, "sceneObjects", where, true)) {
        for (size_t i = 0; i < objects->size(); ++i) {
            const json& o = (*objects)[i];
            const std::string at = where + ".sceneObjects[" + std::to_string(i) + "]";
            if (!o.is_object())
                return r.Fail(at, "must be {\"object\": name, \"beforeCameraMovement\": flag}");
            PhaseObjectDescription od;
            if (!r.String(o, "object", at, od.object, true) ||
                !r.Bool(o, "beforeCameraMovement", at, od.beforeCameraMovement))
                return false;
            d.sceneObjects.push_back(std::move(od));
        }
    } else {
        return false;
    }
    if (const json* hidden = r.Array(p, "hideObjects", where, false)) {
        if (!ReadNameList(r, *hidden, where + ".hideObjects", d.hideObjects)) return false;
    } else if (!r.error().empty()) {
        return false;
    }
    return true;
}

}  // namespace

std::optional<PhaseTableDescription> ParsePhaseTable(std::string_view text, std::string_view source,
                                                     std::string& error) {
    Reader r(source);
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = std::string(source) + ": not a JSON object; check the brackets and commas";
        return std::nullopt;
    }
    PhaseTableDescription out;
    float start = 0;
    bool ok = r.Number(root, "startPhase", "top level", start, 0,
                       PhaseTableDescription::kPhaseCount - 1, false) &&
              ReadAnchors(r, root, out) && ReadProps(r, root, out);
    out.startPhase = static_cast<int>(start);
    if (ok && start != static_cast<float>(out.startPhase))
        ok = r.Fail("top level", "\"startPhase\" must be a whole number");
    const json* phases = ok ? r.Array(root, "phases", "top level", true) : nullptr;
    if (ok && phases && phases->size() != PhaseTableDescription::kPhaseCount)
        ok = r.Fail("phases", "holds " + std::to_string(phases->size()) +
                                  " entries; the game needs exactly 6 (phases 0 to 5, in order)");
    ok = ok && phases;
    for (size_t i = 0; ok && i < PhaseTableDescription::kPhaseCount; ++i) {
        PhaseDescription d;
        ok = ReadPhase(r, (*phases)[i], "phases[" + std::to_string(i) + "]", d);
        out.phases.push_back(std::move(d));
    }
    if (ok) {
        std::set<std::string> anchorNames;
        for (const auto& a : out.anchors) anchorNames.insert(a.name);
        for (size_t i = 0; ok && i < out.phases.size(); ++i) {
            const std::string& anchor = out.phases[i].cameraAnchor;
            if (!anchor.empty() && !anchorNames.count(anchor))
                ok = r.Fail(
                    "phases[" + std::to_string(i) + "]",
                    "\"cameraAnchor\" \"" + anchor + "\" is not in \"anchors\"; add it there");
        }
    }
    if (!ok) {
        error = r.error();
        return std::nullopt;
    }
    return out;
}
