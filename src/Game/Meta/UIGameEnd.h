#pragma once
// The end screen of a level. The fight's prize is saved with the level's end by the phase
// controller (a win's when it is decided, a loss's when the player leaves); this screen shows
// it. After a win it adds the multiplier's extra when the player watches a video (or takes
// the tutorial's free multiplier), then opens the world rank view; after a loss it offers to
// continue the fight for a video or to leave with the prize. Every payout and every level end
// happens once, however often a button is pressed.

#include "Platform/Engine/Engine.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/UI.h"

class WorldWideUI;

class UIGameEnd : public ff::Component {
  public:
    static constexpr const char* kRewardedPlacement = "GetCurrencyMultiplierRewarded";
    static constexpr float kPopSeconds = 0.25f;
    static constexpr float kDeclineDelay = 1.0f;
    static constexpr float kRankDelayAfterCount = 0.4f;

    ff::Handle<ff::GameObject> SuccessUI;
    ff::Handle<ff::GameObject> FailUI;
    float endUICurrencyTextValue = 0;
    ff::Handle<ff::Text> SuccessPrizeText;
    ff::Handle<ff::GameObject> SuccessPanel;
    ff::Handle<ff::Button> SuccessRewardedButton;
    ff::Handle<ff::Button> SuccessNoThanksButton;
    ff::Handle<ff::Text> FailPrizeText;
    ff::Handle<ff::GameObject> FailPanel;
    ff::Handle<ff::Button> FailRewardedButton;
    ff::Handle<ff::Button> FailNoThanksButton;
    ff::Handle<::WorldWideUI> WorldWideUI;
    int currencyMultiplierAmount = 1;
    ff::Handle<ff::Button> FreeGetCurrencyMultiplierButton;

    void Initialize(bool isWin);

    void GetCurrencyMultiplierRewardedButton(int multiplier);
    void GetFreeCurrencyMultiplierButton(int multiplier);
    void GetCurrencyMultiplierNoThanksButton();
    void RetryRewardedButton();
    void RetryNoThanksButton();

    void CurrencyMultiplierRewarded_Success();
    void CurrencyMultiplierRewarded_Skip();
    void CurrencyMultiplierRewarded_Fail();
    void RetryRewarded_Success();
    void RetryRewarded_Skip();
    void RetryRewarded_Fail();

    void ActivateWorldRankingUI(float delay);

    bool HasPaid() const { return paid_; }

  private:
    ff::Routine ShowLater(ff::Handle<ff::Button> button, float seconds, bool onlyOutsideTutorial);
    ff::Routine OpenRankLater(float delay);
    static void SetClickable(const ff::Handle<ff::Button>& button, bool clickable);
    static void SetShown(const ff::Handle<ff::Button>& button, bool shown);
    bool Settle();  // false when the prize's fate was already decided

    bool paid_ = false;
    bool videoPending_ = false;
    bool rankOpening_ = false;
    ff::TweenHandle count_;
};
