#include "Game/Battle/FigureInventoryManager.h"

#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

int FigureInventoryManager::GetCurrentFigureIDNo() const {
    return DataManager::CurrentFigureIDNo();
}

void FigureInventoryManager::IncreaseCurrentFigureIDNo() {
    DataManager::SetCurrentFigureIDNo(DataManager::CurrentFigureIDNo() + 1);
}

void FigureInventoryManager::SaveFigureToInventoryInfo(const std::string& id) {
    DataManager::SetPlayerFigureInventory(DataManager::PlayerFigureInventory() + id + "#");
}

std::string FigureInventoryManager::GetSavedInventoryInfo() const {
    return DataManager::PlayerFigureInventory();
}

void FigureInventoryManager::RemoveAllFigureInventory() {
    DataManager::SetPlayerFigureInventory("");
}

void FigureInventoryManager::SaveFigurePower(const std::string& id, int power) {
    ff::Settings::SetInt(id + PlayerPrefKeys::PowerSuffix, power);
}

int FigureInventoryManager::GetFigurePower(const std::string& id) const {
    return ff::Settings::GetInt(id + PlayerPrefKeys::PowerSuffix, 0);
}

void FigureInventoryManager::SaveFigureIsDeadStatus(const std::string& id, bool status) {
    DataManager::SetFlag(id + PlayerPrefKeys::IsDeadSuffix, status);
}

bool FigureInventoryManager::GetFigureIsDeadStatus(const std::string& id) const {
    return DataManager::GetFlag(id + PlayerPrefKeys::IsDeadSuffix, false);
}
