#pragma once
// Stand-in for the parts-merging stage until it is built; started by the opening stage.

#include "Game/Flow/StageGameplayManagerBase.h"

class FigurePartsMergingGameplayManager : public StageGameplayManagerBase {
  public:
    void Initialize() override { ++InitializeCount; }
    int InitializeCount = 0;
};
