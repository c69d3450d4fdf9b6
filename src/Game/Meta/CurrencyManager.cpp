#include "Game/Meta/CurrencyManager.h"

#include "Game/Flow/DataManager.h"

void CurrencyManager::IncreaseCurrency(int value) {
    DataManager::SetCurrency(DataManager::Currency() + value);
    UpdateCurrencyText();
}

void CurrencyManager::DecreaseCurrency(int value) {
    DataManager::SetCurrency(DataManager::Currency() - value);
    UpdateCurrencyText();
}

void CurrencyManager::UpdateCurrencyText() {
    shownText_ = std::to_string(DataManager::Currency());
    if (ff::Text* label = CurrencyText.Get()) label->SetText(shownText_);
}

void CurrencyManager::ShowMainCurrencyGroup() {
    if (MainCurrencyGroup) MainCurrencyGroup->SetActive(true);
}

void CurrencyManager::HideMainCurrencyGroup() {
    if (MainCurrencyGroup) MainCurrencyGroup->SetActive(false);
}
