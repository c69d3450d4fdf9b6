#pragma once
// Stand-in for the package shop until it is built: the buttons and card holders that the
// phase controller reads, and a purchase that records a figure and requests phase 1.

#include <vector>

#include "Game/Flow/SceneSingleton.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Platform/Engine/Engine.h"

class FigureSO;

// One holder on the shelf; its price is the price of its package.
class CardHolder : public ff::Component {
  public:
    int PackagePrice = 0;
};

class FigurePackageShoppingManager : public StageGameplayManagerBase {
  public:
    ff::Handle<ff::GameObject> FightButton;
    ff::Handle<ff::GameObject> InventoryButton;
    std::vector<ff::Handle<CardHolder>> CardHolders;
    const FigureSO* Package = nullptr;  // the figure kind a purchase creates

    void Initialize() override { ++InitializeCount; }
    // Charges the first holder's price, records a new figure (all saved as one) and requests
    // phase 1.
    // Refused (returns false) when the holder is missing or the balance is too low.
    bool BuyFirstPackage();

    int InitializeCount = 0;
};
