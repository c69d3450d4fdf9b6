#include "Game/Meta/TutorialManager.h"

#include "Game/Flow/DataManager.h"

void TutorialManager::ShowFirstStepOfRepairTutorial() {
    ++RepairTutorialShows;
    DataManager::SetLoadInventoryForRepair(true);
    IsInRepairTutorial = true;
}
