#include "Game/Meta/CurrencyManager.h"

#include <algorithm>
#include <cmath>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/SoundManager.h"
#include "Platform/UI/Canvas.h"

namespace {

// A window position as the anchored position of a child anchored at its parent's
// bottom-left corner.
ff::Vector2 ToAnchoredPosition(const ff::RectTransform* parent, ff::Vector2 screen) {
    const ff::Canvas* canvas = parent ? parent->canvas() : nullptr;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const ff::Vector2 origin =
        parent ? ff::Vector2{parent->ScreenRect().x, parent->ScreenRect().y} : ff::Vector2{};
    // With an origin of 100 and a scale of 2, window x 500 becomes 200: the offset is in pixels,
    // the anchored position in canvas units.
    return {(screen.x - origin.x) / scale, (screen.y - origin.y) / scale};
}

}  // namespace

void CurrencyManager::Start() {
    currenctCurrencyTextValue = static_cast<float>(DataManager::Currency());
    InGameCurrencyTextValue = static_cast<float>(InGameCurrency);
    UpdateCurrencyText();
    ShowInGame(InGameCurrencyTextValue);
}

void CurrencyManager::Awake() {
    // A rejected copy leaves before subscribing, so it does not answer a data reset.
    if (!RegisterInstance(this)) return;
    reset_ = DataManager::OnPlayerDataReset().Subscribe([this] { UpdateCurrencyText(); });
}

void CurrencyManager::IncreaseCurrency(int value) {
    DataManager::SetCurrency(DataManager::Currency() + value);
    UpdateCurrencyText();
}

void CurrencyManager::DecreaseCurrency(int value) {
    DataManager::SetCurrency(DataManager::Currency() - value);
    UpdateCurrencyText();
}

void CurrencyManager::ShowMain(float value) {
    // The price text rounds up, so a count passing 12.3 shows 13. The text is kept even without a
    // label.
    shownText_ = Utility::ToPriceText(value);
    if (ff::Text* label = CurrencyText.Get()) label->SetText(shownText_);
}

void CurrencyManager::ShowInGame(float value) {
    shownInGameText_ = Utility::ToPriceText(value);
    if (ff::Text* label = InGameCurrencyText.Get()) label->SetText(shownInGameText_);
}

// A new count replaces one still running, so the counter always ends on its newest target.
void CurrencyManager::UpdateCurrencyText() {
    mainCount_.Kill();
    const float target = static_cast<float>(DataManager::Currency());
    if (currenctCurrencyTextValue == target) {
        ShowMain(target);
        return;
    }
    // The count starts from the value on screen, even one left midway by a killed count.
    // Completion reads the balance again, so the final text follows the stored amount.
    mainCount_ =
        ff::Tween::Float(this, &currenctCurrencyTextValue, target, TextValueChangingDuration)
            .OnUpdate([this] { ShowMain(currenctCurrencyTextValue); })
            .OnComplete([this] { ShowMain(static_cast<float>(DataManager::Currency())); });
}

void CurrencyManager::UpdateInGameCurrencyText() {
    inGameCount_.Kill();
    const float target = static_cast<float>(InGameCurrency);
    if (InGameCurrencyTextValue == target) {
        ShowInGame(target);
        return;
    }
    inGameCount_ =
        ff::Tween::Float(this, &InGameCurrencyTextValue, target, TextValueChangingDuration)
            .OnUpdate([this] { ShowInGame(InGameCurrencyTextValue); })
            .OnComplete([this] { ShowInGame(static_cast<float>(InGameCurrency)); });
}

void CurrencyManager::ShowMainCurrencyGroup() {
    if (MainCurrencyGroup) MainCurrencyGroup->SetActive(true);
}

void CurrencyManager::HideMainCurrencyGroup() {
    if (MainCurrencyGroup) MainCurrencyGroup->SetActive(false);
}

void CurrencyManager::ShowInGameCurrencyGroup() {
    if (InGameCurrencyPanel) InGameCurrencyPanel->SetActive(true);
}

void CurrencyManager::HideInGameCurrencyGroup() {
    if (InGameCurrencyPanel) InGameCurrencyPanel->SetActive(false);
}

void CurrencyManager::InceraseCurrencyWithEffect(ff::Vector3 effectSpawnPos, int increaseValue,
                                                 std::optional<int> targetCurrencyAmountPerEffect,
                                                 bool inGame) {
    if (increaseValue <= 0) return;
    // A coin value of 0 would send endless coins (or divide by zero).
    const int coinValue =
        std::max(1, targetCurrencyAmountPerEffect.value_or(CurrencyAmountPerEffect));
    StartRoutine(SendCoins(effectSpawnPos, increaseValue, coinValue, inGame));
}

ff::Routine CurrencyManager::SendCoins(ff::Vector3 from, int total, int coinValue, bool inGame) {
    // A total of 25 with coins of 10 gives two full coins, then a coin of 5 after the second
    // pause; a total of 20 leaves no rest.
    const int fullCoins =
        static_cast<int>(std::floor(static_cast<double>(total) / static_cast<double>(coinValue)));
    int sent = 0;
    for (int i = 0; i < fullCoins; ++i) {
        SpawnCurrencyEffect(from, coinValue, inGame);
        sent += coinValue;
        co_await ff::WaitForSeconds{kCoinInterval};
    }
    if (sent < total) SpawnCurrencyEffect(from, total - sent, inGame);
}

void CurrencyManager::SpawnCurrencyEffect(ff::Vector3 effectSpawnPos, int value, bool inGame) {
    if (!CurrencyEffectTemplate) {
        // Without a coin the value still arrives, so that no money is lost.
        ff::Debug::LogWarning("CurrencyManager: no coin template; the coin value is credited");
        CreditCoin(value, inGame);
        return;
    }
    // Coins become siblings of the main group, so hiding that group does not hide coins in flight.
    ff::GameObject* group = MainCurrencyGroup.Get();
    ff::GameObject* parent = group ? group->parent() : nullptr;
    ff::GameObject* coin = CurrencyEffectTemplate->Instantiate(parent);
    if (auto* rect = coin->GetComponent<ff::RectTransform>()) {
        // ToAnchoredPosition counts from the parent's bottom-left corner, here and for the flight
        // goal, so the anchor must sit there.
        rect->SetAnchor({0, 0});
        rect->SetAnchoredPosition(
            ToAnchoredPosition(parent ? parent->GetComponent<ff::RectTransform>() : nullptr,
                               {effectSpawnPos.x, effectSpawnPos.y}));
    }
    // The start position must be set by now, because Initialize launches the flight from it.
    if (auto* effect = coin->GetComponent<CurrencyUIEffect>())
        effect->Initialize(value, CurrencyEffectMovementPos, inGame);
    else
        CreditCoin(value, inGame);
}

void CurrencyManager::CreditCoin(int value, bool inGame) {
    SoundManager::Play(SoundEffect::Coins);
    if (inGame) {
        InGameCurrencyTextValue += static_cast<float>(value);
        UpdateInGameCurrencyText();
    } else {
        DataManager::SetCurrency(DataManager::Currency() + value);
        UpdateCurrencyText();
    }
}

void CurrencyUIEffect::Initialize(int currencyAmount, ff::Handle<ff::RectTransform> movementTarget,
                                  bool inGame) {
    // Stored before anything else, since arrive may run within this call when there is nothing to
    // fly to.
    amount_ = currencyAmount;
    inGame_ = inGame;
    // The template's own scale is the final size: a scale of 1 starts at 0.1 and is full after
    // 0.34 s, before the 0.4 s flight ends.
    const ff::Vector3 unit = transform().localScale();
    transform().SetLocalScale(unit * kStartScale);
    ff::Tween::Scale(transform(), unit, kGrowSeconds);

    auto arrive = [this] {
        if (CurrencyManager* manager = CurrencyManager::Instance())
            manager->CreditCoin(amount_, inGame_);
        ff::Destroy(gameObject());
    };
    auto* rect = GetComponent<ff::RectTransform>();
    ff::RectTransform* target = movementTarget.Get();
    if (!rect || !target) {
        arrive();
        return;
    }
    // The goal is fixed at take-off; a counter that moves later is not followed.
    const ff::Vector2 goal = ToAnchoredPosition(rect->parentRect(), target->ScreenRect().center());
    ff::Tween::AnchorPos(*rect, goal, kFlightSeconds).OnComplete(arrive);
}
