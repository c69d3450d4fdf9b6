/*
 * Keeps each owned figure as an ID in one list text, plus its power and dead mark under keys built
 * from that ID, and finds the kind or template behind an ID. CreateFigureRecord ties these
 * together: it checks the kind and the serial counter, then writes the new figure's entries inside
 * one transaction. The values live in DataManager and the settings, so the methods here hold no
 * copy of them.
 */
#include "Game/Battle/FigureInventoryManager.h"

#include <algorithm>

#include "Game/Battle/Figure.h"
#include "Game/Crafting/FigureIdentity.h"
#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

int FigureInventoryManager::GetCurrentFigureIDNo() const {
    return DataManager::CurrentFigureIDNo();
}

void FigureInventoryManager::IncreaseCurrentFigureIDNo() {
    // The sum stops at MostFigureSerial, so a full counter stays put; CreateFigureRecord tests for
    // that before raising it.
    DataManager::SetCurrentFigureIDNo(DataManager::ClampedSum(DataManager::CurrentFigureIDNo(), 1,
                                                              0, DataManager::MostFigureSerial));
}

void FigureInventoryManager::SaveFigureToInventoryInfo(const std::string& id) {
    // The mark follows the ID as a terminator, so two figures give "a#b#" and a reader meets an
    // empty piece at the end.
    DataManager::SetPlayerFigureInventory(DataManager::PlayerFigureInventory() + id + "#");
}

std::string FigureInventoryManager::GetSavedInventoryInfo() const {
    return DataManager::PlayerFigureInventory();
}

void FigureInventoryManager::RemoveAllFigureInventory() {
    // Clears the list alone; the powers and dead marks stay stored under their own keys.
    DataManager::SetPlayerFigureInventory("");
}

void FigureInventoryManager::SaveFigurePower(const std::string& id, int power) {
    // Clamped on writing as well as on reading, so a value stored here is already within 0 to
    // MostPower.
    ff::Settings::SetInt(id + PlayerPrefKeys::PowerSuffix,
                         std::clamp(power, 0, DataManager::MostPower));
}

int FigureInventoryManager::GetFigurePower(const std::string& id) const {
    // Within what a figure can honestly reach: a negative power made negative prices (a repair
    // paid the player) and one near the int limit wrapped on the next power-up.
    return std::clamp(ff::Settings::GetInt(id + PlayerPrefKeys::PowerSuffix, 0), 0,
                      DataManager::MostPower);
}

void FigureInventoryManager::SaveFigureIsDeadStatus(const std::string& id, bool status) {
    DataManager::SetFlag(id + PlayerPrefKeys::IsDeadSuffix, status);
}

bool FigureInventoryManager::GetFigureIsDeadStatus(const std::string& id) const {
    return DataManager::GetFlag(id + PlayerPrefKeys::IsDeadSuffix, false);
}

std::vector<std::string> FigureInventoryManager::GetSavedFigureIDs() const {
    return DataManager::SplitInventory(GetSavedInventoryInfo());
}

const FigureSO* FigureInventoryManager::FindFigureSO(const std::string& kindOrInstanceId) const {
    const std::string_view kind = FigureIdentity::KindOf(kindOrInstanceId);
    for (const auto& so : AllFigureSOs)
        if (so && so->ID == kind) return so.get();
    return nullptr;
}

ff::PrefabRef FigureInventoryManager::FindFigureTemplate(
    const std::string& kindOrInstanceId) const {
    const std::string_view kind = FigureIdentity::KindOf(kindOrInstanceId);
    // Reads the component from the prototype, so no figure is spawned for the search. Entries
    // without a template or a Figure are passed over.
    for (const ff::PrefabRef& prefab : FigureTemplates)
        if (const Figure* figure = prefab ? prefab->PrototypeComponent<Figure>() : nullptr;
            figure && figure->ID == kind)
            return prefab;
    return nullptr;
}

std::string FigureInventoryManager::CreateFigureRecord(const FigureSO& kind) {
    if (!kind.Figure || !kind.Figure->PrototypeComponent<Figure>()) {
        ff::Debug::LogError("Figure kind " + kind.ID +
                            " has no fighter template; no figure of it can be created");
        return {};
    }
    if (GetCurrentFigureIDNo() >= DataManager::MostFigureSerial) {
        // Serials are never handed out twice: a new figure would take the last one's records.
        ff::Debug::LogError("The figure serial counter \"" +
                            std::string(PlayerPrefKeys::CurrentFigureIDNo) + "\" stands at " +
                            std::to_string(GetCurrentFigureIDNo()) +
                            ", the last serial there is; no figure of " + kind.ID + " is created");
        return {};
    }
    const int base = BasePowerOf(kind);
    // Opened after both refusals, so these leave nothing written.
    DataManager::Transaction record;
    // The counter holds the last serial handed out, so it is raised before it is read: at 7, the
    // new figure gets 8.
    IncreaseCurrentFigureIDNo();
    const std::string id = FigureIdentity::MakeInstanceID(kind.ID, GetCurrentFigureIDNo());
    // The upper bound is exclusive: a base of 5 gives 5 or 6.
    const int power = ff::Random::Range(base, base + 2);  // B or B + 1
    SaveFigureToInventoryInfo(id);
    SaveFigurePower(id, power);
    if (const ff::GameObject* model =
            kind.PaintingFigure ? kind.PaintingFigure->Prototype() : nullptr)
        ff::Settings::SetString(FigurePaint::RecordKey(id),
                                FigurePaint::UnpaintedRecord(*model, id).ToJson());
    record.Commit();
    return id;
}

int BasePowerOf(const FigureSO& kind) {
    const Figure* figure = kind.Figure ? kind.Figure->PrototypeComponent<Figure>() : nullptr;
    return figure ? figure->Power : 0;
}
