#include "Game/Battle/InventorySceneManager.h"

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Meta/TutorialManager.h"

void InventorySceneManager::Initialize() {
    ++InitializeCount;
    if (DataManager::LoadInventoryForRepair()) {
        OnlySpawnedDiedFigures = true;
        DataManager::SetLoadInventoryForRepair(false);
    }
}

void InventorySceneManager::RepairAll() {
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!inventory) return;
    DataManager::Transaction save;  // every revived figure, or none
    for (const std::string& id : DataManager::SplitInventory(inventory->GetSavedInventoryInfo()))
        inventory->SaveFigureIsDeadStatus(id, false);
    // The repair made during the repair tutorial completes it.
    if (TutorialManager* tutorial = TutorialManager::Instance();
        tutorial && tutorial->IsInRepairTutorial) {
        DataManager::SetIsRepairTutorialCompleted(true);
        tutorial->IsInRepairTutorial = false;
    }
    save.Commit();
}
