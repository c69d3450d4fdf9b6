#include "Game/Crafting/PaintingFigureColorSave.h"

#include <set>

#include <nlohmann/json.hpp>

#include "Game/Crafting/FigureIdentity.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Data/Json.h"
#include "Platform/Storage/Settings.h"

namespace {

using nlohmann::json;

constexpr const char* kEntries = "PaintingPartColorSaves";

json ColorToJson(const ff::Color& c) {
    return json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}

// The parts a live copy of a prototype holds: a prototype is built inactive, so the walk goes
// by each object's own flag below it rather than by activeInHierarchy.
void CountActiveParts(const ff::GameObject& object, size_t& count) {
    // The object passed in is counted whatever its own active flag says; the flag is tested for
    // its children before going down.
    for (const auto& component : object.components())
        if (dynamic_cast<const PaintableFigurePart*>(component.get())) ++count;
    for (const ff::GameObject* child : object.children())
        if (child->activeSelf()) CountActiveParts(*child, count);
}

// Every model of a figure loads its record (posing, each fight, each shelf view): one line per
// figure and record text says it once a run instead of at every load.
bool FirstWarningFor(const std::string& instanceId, const std::string& text) {
    static std::set<std::string> warned;  // main thread only, as the store
    return warned.insert(instanceId + '\n' + text).second;
}

size_t LivingCount(const PaintablePartList& parts) {
    size_t n = 0;
    for (const auto& part : parts) n += part ? 1 : 0;
    return n;
}

void WarnUnreadable(const std::string& instanceId, const std::string& text,
                    const std::string& why) {
    if (FirstWarningFor(instanceId, text))
        ff::Debug::LogWarning("Figure " + instanceId + ": its colour record is unreadable (" + why +
                              "); the figure shows its template colours");
}

}  // namespace

std::string PaintingFigureColorSave::ToJson() const {
    json entries = json::array();
    for (const PaintingPartColorSave& e : PaintingPartColorSaves)
        entries.push_back(json{{"ID", e.ID}, {"Color", e.Color ? ColorToJson(*e.Color) : json()}});
    return json{{kEntries, std::move(entries)}}.dump();
}

std::optional<PaintingFigureColorSave> PaintingFigureColorSave::FromJson(std::string_view text,
                                                                         std::string& error) {
    auto fill = [](ff::data::Field root, PaintingFigureColorSave& out) {
        for (ff::data::Field e : root[kEntries].Items()) {
            PaintingPartColorSave entry{e["ID"].String(), std::nullopt};
            // An entry without a colour stays empty, which LoadColors takes as leaving that part
            // alone.
            if (ff::data::Field c = e["Color"]; c.Exists() && c.ExpectObject())
                entry.Color = ff::Color{c["r"].Float({0, 1}), c["g"].Float({0, 1}),
                                        c["b"].Float({0, 1}), c["a"].Float({0, 1})};
            out.PaintingPartColorSaves.push_back(std::move(entry));
        }
    };
    return ff::data::ReadText<PaintingFigureColorSave>(text, "colour record", fill, error);
}

namespace FigurePaint {

std::string RecordKey(std::string_view instanceId) {
    return std::string(instanceId) + PlayerPrefKeys::PaintingJsonSave;
}

void NameParts(ff::GameObject& root, const std::string& instanceId, PaintablePartList& parts,
               bool loadSavedPainting) {
    // A list filled on the template keeps its own order; searching again could change the indices
    // and with them the IDs.
    if (parts.empty())
        for (PaintableFigurePart* part : root.GetComponentsInChildren<PaintableFigurePart>())
            parts.emplace_back(part);
    // An empty handle still uses up its index, so the parts after it keep their IDs: with slot 1
    // empty, the others are 0 and 2.
    for (size_t k = 0; k < parts.size(); ++k)
        if (PaintableFigurePart* part = parts[k].Get())
            part->Initialize(FigureIdentity::MakePartID(instanceId, k), loadSavedPainting);
}

void LoadColors(const std::string& instanceId, const PaintablePartList& parts) {
    const std::string text = ff::Settings::GetString(RecordKey(instanceId), "");
    if (text.empty()) return;
    std::string error;
    auto record = PaintingFigureColorSave::FromJson(text, error);
    if (!record) {
        WarnUnreadable(instanceId, text, error);
        return;
    }
    // Entries are matched by part ID, so a record written before a kind gained or lost a part
    // keeps the colours of every part it still names.
    bool matchedAny = false;
    for (const auto& handle : parts) {
        PaintableFigurePart* part = handle.Get();
        if (!part) continue;
        for (const PaintingPartColorSave& entry : record->PaintingPartColorSaves)
            if (entry.ID == part->ID) {
                matchedAny = true;
                if (entry.Color) part->LoadTargetColor(entry.Color);
                break;
            }
    }
    // Every record names the parts it was written for; one that names none of them is not this
    // figure's any more, and would go unnoticed.
    if (!matchedAny && LivingCount(parts) > 0)
        WarnUnreadable(instanceId, text, "it names none of the figure's parts");
}

PaintingFigureColorSave CollectColors(const PaintablePartList& parts) {
    PaintingFigureColorSave record;
    // ColorToSave falls back on the material's colour, so an unpainted part that has a material is
    // stored with that colour and not as null.
    for (const auto& handle : parts)
        if (PaintableFigurePart* part = handle.Get())
            record.PaintingPartColorSaves.push_back({part->ID, part->ColorToSave()});
    return record;
}

void SaveColors(const std::string& instanceId, const PaintablePartList& parts) {
    ff::Settings::SetString(RecordKey(instanceId), CollectColors(parts).ToJson());
}

PaintingFigureColorSave UnpaintedRecord(const ff::GameObject& modelPrototype,
                                        const std::string& instanceId) {
    size_t count = 0;
    const auto* root = modelPrototype.GetComponent<PaintingFigure>();
    // Has to agree with NameParts, which keeps a filled list and otherwise searches the active
    // parts; a different count would make LoadColors reject the record.
    if (root && !root->PaintableParts.empty())
        count = root->PaintableParts.size();  // the template names its parts itself
    else
        CountActiveParts(modelPrototype, count);
    PaintingFigureColorSave record;
    for (size_t k = 0; k < count; ++k)
        record.PaintingPartColorSaves.push_back(
            {FigureIdentity::MakePartID(instanceId, k), std::nullopt});
    return record;
}

}  // namespace FigurePaint
