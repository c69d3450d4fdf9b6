#include "Game/Crafting/PaintingFigureColorSave.h"

#include <nlohmann/json.hpp>

#include "Game/Crafting/FigureIdentity.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

namespace {

using nlohmann::json;

constexpr const char* kEntries = "PaintingPartColorSaves";
constexpr const char* kChannels[] = {"r", "g", "b", "a"};

json ColorToJson(const ff::Color& c) {
    return json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}

bool ColorFromJson(const json& node, ff::Color& out, std::string& error) {
    if (!node.is_object()) {
        error = "\"Color\" must be an object with r, g, b and a";
        return false;
    }
    float* fields[] = {&out.r, &out.g, &out.b, &out.a};
    for (int i = 0; i < 4; ++i) {
        auto it = node.find(kChannels[i]);
        if (it == node.end() || !it->is_number()) {
            error = std::string("\"Color\".\"") + kChannels[i] + "\" must be a number";
            return false;
        }
        const double value = it->get<double>();
        if (!(value >= 0.0 && value <= 1.0)) {
            error = std::string("\"Color\".\"") + kChannels[i] + "\" lies outside 0..1";
            return false;
        }
        *fields[i] = static_cast<float>(value);
    }
    return true;
}

size_t LivingCount(const PaintablePartList& parts) {
    size_t n = 0;
    for (const auto& part : parts) n += part ? 1 : 0;
    return n;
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
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto entries = root.find(kEntries);
    if (entries == root.end() || !entries->is_array()) {
        error = std::string("\"") + kEntries + "\" must be a list";
        return std::nullopt;
    }
    PaintingFigureColorSave record;
    for (size_t i = 0; i < entries->size(); ++i) {
        const json& e = (*entries)[i];
        const std::string where = std::string(kEntries) + "[" + std::to_string(i) + "]: ";
        auto id = e.is_object() ? e.find("ID") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_string()) {
            error = where + "\"ID\" must be a text";
            return std::nullopt;
        }
        PaintingPartColorSave entry{id->get<std::string>(), std::nullopt};
        auto color = e.find("Color");
        if (color == e.end()) {
            error = where + "\"Color\" is missing";
            return std::nullopt;
        }
        if (!color->is_null()) {
            ff::Color c;
            if (!ColorFromJson(*color, c, error)) {
                error = where + error;
                return std::nullopt;
            }
            entry.Color = c;
        }
        record.PaintingPartColorSaves.push_back(std::move(entry));
    }
    return record;
}

namespace FigurePaint {

std::string RecordKey(std::string_view instanceId) {
    return std::string(instanceId) + PlayerPrefKeys::PaintingJsonSave;
}

void NameParts(ff::GameObject& root, const std::string& instanceId, PaintablePartList& parts,
               bool loadSavedPainting) {
    if (parts.empty())
        for (PaintableFigurePart* part : root.GetComponentsInChildren<PaintableFigurePart>())
            parts.emplace_back(part);
    for (size_t k = 0; k < parts.size(); ++k)
        if (PaintableFigurePart* part = parts[k].Get())
            part->Initialize(FigureIdentity::MakePartID(instanceId, k), loadSavedPainting);
}

void LoadColors(const std::string& instanceId, const PaintablePartList& parts) {
    const std::string text = ff::Settings::GetString(RecordKey(instanceId), "");
    if (text.empty()) return;
    std::string error;
    auto record = PaintingFigureColorSave::FromJson(text, error);
    if (record && record->PaintingPartColorSaves.size() != LivingCount(parts))
        error = "it holds " + std::to_string(record->PaintingPartColorSaves.size()) +
                " colours for " + std::to_string(LivingCount(parts)) + " parts";
    if (!error.empty()) {
        ff::Debug::LogWarning("Figure " + instanceId +
                              ": its colour record is unreadable (" + error +
                              "); the figure shows its template colours");
        return;
    }
    for (const auto& handle : parts) {
        PaintableFigurePart* part = handle.Get();
        if (!part) continue;
        for (const PaintingPartColorSave& entry : record->PaintingPartColorSaves)
            if (entry.ID == part->ID) {
                if (entry.Color) part->LoadTargetColor(entry.Color);
                break;
            }
    }
}

PaintingFigureColorSave CollectColors(const PaintablePartList& parts) {
    PaintingFigureColorSave record;
    for (const auto& handle : parts)
        if (PaintableFigurePart* part = handle.Get())
            record.PaintingPartColorSaves.push_back({part->ID, part->ColorToSave()});
    return record;
}

void SaveColors(const std::string& instanceId, const PaintablePartList& parts) {
    ff::Settings::SetString(RecordKey(instanceId), CollectColors(parts).ToJson());
}

}  // namespace FigurePaint
