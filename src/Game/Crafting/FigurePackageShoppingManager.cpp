#include "Game/Crafting/FigurePackageShoppingManager.h"

#include <string>

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/CurrencyManager.h"

bool FigurePackageShoppingManager::BuyFirstPackage() {
    GamePlayManager* game = GamePlayManager::Instance();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!game || !inventory || !Package || CardHolders.empty() || !CardHolders.front()) {
        ff::Debug::LogError(
            "Shop: no package to sell (card holders, package kind or managers missing)");
        return false;
    }
    const int price = CardHolders.front()->PackagePrice;
    if (DataManager::Currency() < price) return false;
    if (!Package->Figure) {
        ff::Debug::LogError("Shop: the package kind " + Package->ID + " has no fighter");
        return false;
    }

    // Price, serial number, inventory entry and power are saved as one: a kill in between
    // must neither take the gold without the figure nor hand out a figure for free.
    DataManager::Transaction purchase;
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->DecreaseCurrency(price);
    else
        DataManager::SetCurrency(DataManager::Currency() - price);
    const std::string id = inventory->CreateFigureRecord(*Package);
    if (id.empty()) return false;  // the purchase rolls back: no gold is taken
    purchase.Commit();
    game->CurrentFigureSO = Package;
    game->CurrentFigureID = id;
    game->ChangeGamePhase(1);
    return true;
}
