#pragma once
// Stand-in for the posing stage until it is built.

#include "Game/Flow/StageGameplayManagerBase.h"

class FigurePosingGameplayManager : public StageGameplayManagerBase {
  public:
    void Initialize() override { ++InitializeCount; }
    int InitializeCount = 0;
};
