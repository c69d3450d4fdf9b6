#include "Game/Battle/FightGameplayManager.h"

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"

void FightGameplayManager::Initialize() {
    ++InitializeCount;
    DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(false);
}

void FightGameplayManager::EndFight(bool isWin) {
    GamePlayManager* game = GamePlayManager::Instance();
    if (!game || !game->GameState) return;  // the fight is over or never started
    if (!isWin) {
        if (FigureInventoryManager* inventory = FigureInventoryManager::Instance())
            for (const std::string& id :
                 DataManager::SplitInventory(inventory->GetSavedInventoryInfo()))
                inventory->SaveFigureIsDeadStatus(id, true);
        DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(true);
        game->LevelFailed();
    } else {
        game->LevelCompleted();
    }
}
