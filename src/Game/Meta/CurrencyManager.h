#pragma once
// The soft currency on screen: the main counter (the stored balance), the fight counter (the
// prize money of the current fight, credited later by the end screen) and the coins that fly
// to a counter and credit their value when they arrive. Both counters count to a new value
// over TextValueChangingDuration instead of jumping; every amount uses Utility::ToPriceText.

#include <optional>
#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

class CurrencyManager : public ff::Component, public SceneSingleton<CurrencyManager> {
  public:
    static constexpr float kCoinInterval = 0.08f;  // seconds between two coins of one prize

    ff::Handle<ff::GameObject> MainCurrencyGroup;
    ff::Handle<ff::Text> CurrencyText;                        // may be absent
    float currenctCurrencyTextValue = 0;                      // what the main counter shows now
    float TextValueChangingDuration = 10.0f;                  // seconds of every count
    ff::Handle<ff::RectTransform> CurrencyEffectMovementPos;  // where coins fly to
    // A screen object with a CurrencyUIEffect (and an image); coins are copies of it.
    ff::PrefabRef CurrencyEffectTemplate;
    int CurrencyAmountPerEffect = 1;  // value of one coin when the caller gives none
    ff::Handle<ff::GameObject> InGameCurrencyPanel;
    ff::Handle<ff::Text> InGameCurrencyText;  // may be absent
    float InGameCurrencyTextValue = 0;
    int InGameCurrency = 0;  // prize money of this fight; lives as long as the scene

    void IncreaseCurrency(int value);
    void DecreaseCurrency(int value);  // no check: callers make sure the balance suffices
    void UpdateCurrencyText();         // counts the main counter to the stored balance
    void UpdateInGameCurrencyText();   // counts the fight counter to InGameCurrency
    void ShowMainCurrencyGroup();
    void HideMainCurrencyGroup();
    void ShowInGameCurrencyGroup();
    void HideInGameCurrencyGroup();

    // Sends coins worth `increaseValue` in all from `effectSpawnPos` (window pixels) to the
    // counter: full coins of the coin value 0.08 s apart, then one coin with the rest. A coin
    // value below 1 counts as 1; an amount of 0 or less sends nothing. Changes no value by
    // itself: each coin credits its own value when it arrives.
    void InceraseCurrencyWithEffect(ff::Vector3 effectSpawnPos, int increaseValue,
                                    std::optional<int> targetCurrencyAmountPerEffect, bool inGame);
    // One coin worth `value`.
    void SpawnCurrencyEffect(ff::Vector3 effectSpawnPos, int value, bool inGame);
    // A coin has arrived: the fight counter jumps by its value, or the balance takes it.
    void CreditCoin(int value, bool inGame);

    const std::string& ShownText() const { return shownText_; }
    const std::string& ShownInGameText() const { return shownInGameText_; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    ff::Routine SendCoins(ff::Vector3 from, int total, int coinValue, bool inGame);
    void ShowMain(float value);
    void ShowInGame(float value);

    ff::TweenHandle mainCount_;
    ff::TweenHandle inGameCount_;
    std::string shownText_;
    std::string shownInGameText_;
    ff::Connection reset_;  // a reset of the player data shows the starting balance
};

// One flying coin: grows in, flies to the counter, credits its value there and goes.
class CurrencyUIEffect : public ff::Component {
  public:
    static constexpr float kGrowSeconds = 0.34f;
    static constexpr float kFlightSeconds = 0.4f;
    static constexpr float kStartScale = 0.1f;

    void Initialize(int currencyAmount, ff::Handle<ff::RectTransform> movementTarget, bool inGame);
    int Amount() const { return amount_; }

  private:
    int amount_ = 0;
    bool inGame_ = false;
};
