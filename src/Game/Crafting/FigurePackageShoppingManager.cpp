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

    // Price, serial number, inventory entry and power are saved as one: a kill in between
    // must neither take the gold without the figure nor hand out a figure for free.
    DataManager::Transaction purchase;
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->DecreaseCurrency(price);
    else
        DataManager::SetCurrency(DataManager::Currency() - price);

    inventory->IncreaseCurrentFigureIDNo();
    const std::string id = Package->ID + "_" + std::to_string(inventory->GetCurrentFigureIDNo());
    inventory->SaveFigureToInventoryInfo(id);
    inventory->SaveFigurePower(id, 10);
    purchase.Commit();

    game->CurrentFigureSO = Package;
    game->CurrentFigureID = id;
    game->ChangeGamePhase(1);
    return true;
}
