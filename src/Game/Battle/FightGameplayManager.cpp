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
        // The dead marks and the loss flag of one fight are saved together.
        DataManager::Transaction save;
        if (FigureInventoryManager* inventory = FigureInventoryManager::Instance())
            for (const std::string& id :
                 DataManager::SplitInventory(inventory->GetSavedInventoryInfo()))
                inventory->SaveFigureIsDeadStatus(id, true);
        DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(true);
        save.Commit();
        game->LevelFailed();
    } else {
        game->LevelCompleted();
    }
}
