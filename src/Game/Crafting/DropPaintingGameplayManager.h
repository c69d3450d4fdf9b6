#pragma once
// Stand-in for the drop-painting stage until it is built.

#include "Game/Flow/StageGameplayManagerBase.h"

class DropPaintingGameplayManager : public StageGameplayManagerBase {
  public:
    void Initialize() override { ++InitializeCount; }
    int InitializeCount = 0;
};
