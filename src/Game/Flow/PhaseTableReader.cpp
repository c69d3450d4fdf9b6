/*
 * Turns the phase table's JSON text into plain descriptions. ParsePhaseTable hands the text to
 * ff::data::ReadText with ReadTable as the reader, which fills anchors, props and phases in turn
 * and then checks the camera anchor names against the anchors. Faults are reported on the Field
 * they concern, while the helpers fall back to a default value.
 */
#include "Game/Flow/PhaseTableReader.h"

#include <set>

#include "Game/Flow/ContentFields.h"
#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;

// Message text for the names in kShapeNames in ReadProps; a new shape has to be added to both.
constexpr const char* kShapes = "one of \"box\", \"sphere\", \"capsule\", \"cylinder\"";

// [x, y, z]; absent gives `fallback` unless required.
ff::Vector3 ReadVector(Field field, bool required, ff::Vector3 fallback = {}) {
    const ff::data::Value* value = field.value();
    if (!value) {
        if (required) field.FailExpecting("three numbers [x, y, z]");
        return fallback;
    }
    // A list of any other length is refused as a whole: [1, 2] gives the fallback, not a vector
    // with a zero filled in.
    if (!value->IsArray() || value->Items().size() != 3) {
        field.FailExpecting("three numbers [x, y, z]");
        return fallback;
    }
    return {field[0].Float(), field[1].Float(), field[2].Float()};
}

// Absent or empty keeps `fallback`.
ff::Color ReadColorOr(Field field, ff::Color fallback) {
    const ff::data::Value* value = field.value();
    // An empty string is caught before ReadColor sees it, so it counts as no color given and not
    // as a bad one.
    if (value && value->IsString() && value->AsString().empty()) return fallback;
    return ff::ReadColor(field, false).value_or(fallback);
}

void ReadAnchors(Field list, PhaseTableDescription& out) {
    for (Field a : list.OptionalItems()) {
        AnchorDescription d;
        d.name = a["name"].String();
        d.position = ReadVector(a["position"], true);
        d.eulerAngles = ReadVector(a["rotation"], false);
        out.anchors.push_back(std::move(d));
    }
}

void ReadProps(Field list, PhaseTableDescription& out) {
    static const std::set<std::string, std::less<>> kShapeNames{"box", "sphere", "capsule",
                                                                "cylinder"};
    for (Field p : list.OptionalItems()) {
        PropDescription d;
        d.name = p["name"].String();
        d.shape = p["shape"].String();
        // Tests Exists first, so that a prop without a shape is not also reported as having an
        // unknown one.
        if (p["shape"].Exists() && !kShapeNames.count(d.shape)) p["shape"].FailExpecting(kShapes);
        d.position = ReadVector(p["position"], true);
        d.eulerAngles = ReadVector(p["rotation"], false);
        // The description's own default serves as the fallback, so a prop without a scale keeps 1,
        // 1, 1.
        d.scale = ReadVector(p["scale"], false, d.scale);
        d.color = ReadColorOr(p["color"], d.color);
        d.active = p["active"].Bool(true);
        out.props.push_back(std::move(d));
    }
}

void ReadPhase(Field p, PhaseDescription& d) {
    // An entry that is not an object leaves the description at its defaults, but it still takes up
    // its place in the table.
    if (!p.ExpectObject()) return;
    d.name = p["name"].String();
    d.stage = p["stage"].String("");
    d.cameraAnchor = p["cameraAnchor"].String("");
    // No default is passed here, unlike for the delay. The range keeps clear of 0 and 180 degrees,
    // where a perspective view breaks down.
    d.cameraFov = p["cameraFov"].Float({1, 179});
    d.delay = p["delay"].Float(0.0f, {0, 3600});
    d.initializeBeforeCameraMovement = p["initializeBeforeCameraMovement"].Bool(false);
    d.setActiveSceneObjectBeforeCameraMovement =
        p["setActiveSceneObjectBeforeCameraMovement"].Bool(false);
    d.showMainCurrencyGroup = p["showMainCurrencyGroup"].Bool(false);
    for (Field o : p["sceneObjects"].Items()) {
        PhaseObjectDescription od;
        od.object = o["object"].String();
        od.beforeCameraMovement = o["beforeCameraMovement"].Bool(false);
        d.sceneObjects.push_back(std::move(od));
    }
    for (Field name : p["hideObjects"].OptionalItems()) {
        d.hideObjects.push_back(name.String());
        // Checks the type first, so that an entry such as 5 is not also called empty.
        if (name.value() && name.value()->IsString() && d.hideObjects.back().empty())
            name.Fail("is empty; give the name of an object");
    }
}

void ReadTable(Field root, PhaseTableDescription& out) {
    if (!root.ExpectObject()) return;
    out.startPhase = root["startPhase"].Int(0, {0, PhaseTableDescription::kPhaseCount - 1});
    ReadAnchors(root["anchors"], out);
    ReadProps(root["props"], out);
    Field phases = root["phases"];
    const std::vector<Field> entries = phases.Items();
    // The count matters because a phase's position is its number; five entries would leave phase 5
    // without one. An absent list gets no message about its count.
    if (phases.Exists() && entries.size() != PhaseTableDescription::kPhaseCount)
        phases.Fail("holds " + std::to_string(entries.size()) +
                    " entries; the game needs exactly 6 (phases 0 to 5, in order)");
    // Adds one description per entry, even for a faulty one, so that entries[i] and out.phases[i]
    // stay a pair for the check below.
    for (Field entry : entries) ReadPhase(entry, out.phases.emplace_back());

    std::set<std::string, std::less<>> anchorNames;
    for (const auto& a : out.anchors) anchorNames.insert(a.name);
    for (size_t i = 0; i < out.phases.size(); ++i) {
        const std::string& anchor = out.phases[i].cameraAnchor;
        // Runs after everything is read, so the order of the lists in the text does not matter. An
        // empty name passes, since it means that the camera stays. Object names are not checked
        // here.
        if (!anchor.empty() && !anchorNames.count(anchor))
            entries[i]["cameraAnchor"].Fail("\"" + anchor +
                                            "\" is not in \"anchors\"; add it there");
    }
}

}  // namespace

std::optional<PhaseTableDescription> ParsePhaseTable(std::string_view text, std::string_view source,
                                                     std::string& error) {
    return ff::data::ReadText<PhaseTableDescription>(text, source, ReadTable, error);
}
