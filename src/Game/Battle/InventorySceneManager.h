#pragma once
// Stand-in for the inventory scene until it is built: the holder list and the repair flag
// that the phase controller reads, and the repair that revives every dead figure.

#include <vector>

#include "Game/Flow/StageGameplayManagerBase.h"

class InventorySceneManager : public StageGameplayManagerBase {
  public:
    std::vector<ff::Handle<ff::GameObject>> InventoryFigureHolders;
    bool OnlySpawnedDiedFigures = false;  // the walls show only dead figures

    void Initialize() override;
    void RepairAll();

    int InitializeCount = 0;
};
