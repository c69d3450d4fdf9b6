#pragma once
// A player past the tutorial at level 40 who owns `figures` figures of the five kinds in turn,
// written into the settings store before the program starts.

#include <string>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

namespace bench_support {

// `power` 0 gives the figures powers 10 to 16 in turn.
inline void OwnFiguresPastTheTutorial(int figures, int power = 0) {
    const char* kinds[] = {"Knight", "Archer", "Robot", "Wizard", "Dragon"};
    std::string inventory;
    for (int i = 0; i < figures; ++i) {
        const std::string id = std::string(kinds[i % 5]) + "_" + std::to_string(i + 1);
        inventory += id + "#";
        ff::Settings::SetInt(id + PlayerPrefKeys::PowerSuffix, power ? power : 10 + i % 7);
    }
    DataManager::SetPlayerFigureInventory(inventory);
    DataManager::SetCurrentFigureIDNo(figures);
    DataManager::SetCurrentLevel(40);
    DataManager::SetIsRepairTutorialCompleted(true);
    DataManager::SetTutorialStepNo(1000);  // past every step
}

}  // namespace bench_support
