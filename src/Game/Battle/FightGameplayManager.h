#pragma once
// Stand-in for the fight stage until it is built: it ends the fight with a result, marking
// the player's figures dead after a loss as a real fight would.

#include "Game/Flow/StageGameplayManagerBase.h"

class FightGameplayManager : public StageGameplayManagerBase {
  public:
    // A fight starts without losses.
    void Initialize() override;
    // Reports the result to the phase controller (LevelCompleted or LevelFailed).
    void EndFight(bool isWin);

    int InitializeCount = 0;
};
