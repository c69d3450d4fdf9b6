#pragma once
// Stand-in for the package-opening stage until it is built. Like the real stage it starts
// the merging stage itself, inside the same phase.

#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Flow/StageGameplayManagerBase.h"

class FigurePackageOpeningGameplayManager : public StageGameplayManagerBase {
  public:
    ff::Handle<FigurePartsMergingGameplayManager> Merging;

    void Initialize() override {
        ++InitializeCount;
        if (Merging) Merging->Initialize();
    }
    int InitializeCount = 0;
};
