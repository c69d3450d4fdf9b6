/*
 * Runs the screen after a fight, with one layout for a win and one for a loss. Initialize shows
 * the prize and the offers, and brings in the decline button after a delay. On a win, the video,
 * the free multiplier and the decline all pass through Settle, which lets one of them through, and
 * then lead to the ranking. On a loss, the video continues the fight and the decline settles and
 * loads the main menu. Two shared flags hold this together: paid_ marks a settled result,
 * videoPending_ a video that has not reported back.
 */
#include "Game/Meta/UIGameEnd.h"

// Sections: showing the screen / the win layout / the loss layout.

#include <cmath>

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Game/Meta/WorldWideUI.h"

namespace {

// Without a currency manager the prize counts as 0.
int FightPrize() {
    CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? currency->InGameCurrency : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Showing the screen
// ---------------------------------------------------------------------------------------------

void UIGameEnd::SetClickable(const ff::Handle<ff::Button>& button, bool clickable) {
    if (button) button->SetInteractable(clickable);
}

void UIGameEnd::SetShown(const ff::Handle<ff::Button>& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

void UIGameEnd::Initialize(bool isWin) {
    // The counting animation after a multiplier starts from this value, so it has to equal the
    // prize that is shown.
    endUICurrencyTextValue = static_cast<float>(FightPrize());
    videoPending_ = false;
    if (CurrencyManager* currency = CurrencyManager::Instance()) {
        currency->HideInGameCurrencyGroup();
        currency->HideMainCurrencyGroup();
    }
    // Hands the fight showed again (a missed aim, a figure let go) would show through it.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->HideFightHands();
    const std::string prize = Utility::ToPriceText(FightPrize());
    ff::Handle<ff::GameObject> panel = isWin ? SuccessPanel : FailPanel;
    if (isWin && SuccessPrizeText) SuccessPrizeText->SetText(prize);
    if (!isWin && FailPrizeText) FailPrizeText->SetText(prize);
    if (panel) StartRoutine(Utility::DoScale(panel->transform(), kPopSeconds));
    if (isWin) {
        SetClickable(SuccessRewardedButton, true);
        SetClickable(FreeGetCurrencyMultiplierButton, true);
        SetShown(SuccessNoThanksButton, false);
        // On a win the decline stays away during the tutorial; on a loss it appears either way,
        // hence the different last argument.
        StartRoutine(ShowLater(SuccessNoThanksButton, kDeclineDelay, true));
    } else {
        SetClickable(FailRewardedButton, true);
        SetShown(FailNoThanksButton, false);
        StartRoutine(ShowLater(FailNoThanksButton, kDeclineDelay, false));
    }
    if (SuccessUI) SuccessUI->SetActive(isWin);
    if (FailUI) FailUI->SetActive(!isWin);
}

ff::Routine UIGameEnd::ShowLater(ff::Handle<ff::Button> button, float seconds,
                                 bool onlyOutsideTutorial) {
    co_await ff::WaitForSeconds{seconds};
    // Read after the wait, because the tutorial may have moved on in the meantime.
    if (onlyOutsideTutorial && TutorialManager::IsInTutorialNow()) co_return;
    // A video started meanwhile keeps the decline hidden until it reports back.
    if (videoPending_) co_return;
    SetShown(button, true);
}

// The first caller gets true and every later one false. Initialize does not clear paid_, so a
// result is settled once in the life of this object.
bool UIGameEnd::Settle() {
    if (paid_) return false;
    paid_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The win layout
// ---------------------------------------------------------------------------------------------

void UIGameEnd::GetCurrencyMultiplierRewardedButton(int multiplier) {
    if (paid_ || videoPending_) return;
    SetClickable(SuccessRewardedButton, false);
    SetShown(SuccessNoThanksButton, false);
    // Kept in a member because the reward is worked out later, when the video reports success.
    currencyMultiplierAmount = multiplier;
    InGameAdsManager* ads = InGameAdsManager::Instance();
    // Without an ads manager the request is treated as a failed video, which makes the button
    // clickable again.
    if (!ads) {
        CurrencyMultiplierRewarded_Fail();
        return;
    }
    // Set before the call, so that a callback that runs inside WatchRewardAd clears it and it is
    // not set again afterwards.
    videoPending_ = true;
    // The callbacks hold a handle and test it first, since the screen may be gone by the time the
    // video ends.
    ff::Handle<UIGameEnd> self = this;
    ads->WatchRewardAd(
        kRewardedPlacement,
        [self] {
            if (self) self->CurrencyMultiplierRewarded_Success();
        },
        [self] {
            if (self) self->CurrencyMultiplierRewarded_Skip();
        },
        [self] {
            if (self) self->CurrencyMultiplierRewarded_Fail();
        });
}

void UIGameEnd::GetFreeCurrencyMultiplierButton(int multiplier) {
    if (paid_ || videoPending_) return;
    // The tutorial moves on before the reward is paid, so the steps see the press itself and not
    // the end of the count.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->NextTutorialStep();
    SetClickable(FreeGetCurrencyMultiplierButton, false);
    SetClickable(SuccessRewardedButton, false);
    SetShown(SuccessNoThanksButton, false);
    currencyMultiplierAmount = multiplier;
    // Takes the same path as a watched video, with no video pending, so crediting, counting and
    // the ranking stay in one place.
    CurrencyMultiplierRewarded_Success();
}

void UIGameEnd::CurrencyMultiplierRewarded_Success() {
    videoPending_ = false;
    const int prize = FightPrize();
    // A prize of 120 with a multiplier of 3 gives a target of 360, of which 240 are credited
    // below.
    const int target = prize * currencyMultiplierAmount;
    // Comes before any crediting, so a second success report adds nothing.
    if (!Settle()) return;
    // The win saved the prize itself; the extra is credited before the count, so that closing
    // the game during it keeps the money.
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->IncreaseCurrency(target - prize);
    else
        DataManager::SetCurrency(DataManager::Currency() + target - prize);
    if (GamePlayManager* game = GamePlayManager::Instance())
        game->IsUsedCurrencyMultiplierAfterFight = true;
    // The video path has turned off only some of these, so all three are set here for both ways
    // in.
    SetClickable(FreeGetCurrencyMultiplierButton, false);
    SetClickable(SuccessRewardedButton, false);
    SetShown(SuccessNoThanksButton, false);
    CurrencyManager* currency = CurrencyManager::Instance();
    const float duration = currency ? currency->TextValueChangingDuration : 0.0f;
    ff::Handle<UIGameEnd> self = this;
    // Only the displayed number is animated; the money has been credited already. Without a
    // currency manager the duration is 0.
    count_ = ff::Tween::Float(this, &endUICurrencyTextValue, static_cast<float>(target), duration)
                 .OnUpdate([self] {
                     if (self && self->SuccessPrizeText)
                         self->SuccessPrizeText->SetText(
                             Utility::ToPriceText(self->endUICurrencyTextValue));
                 })
                 .OnComplete([self, target] {
                     if (!self) return;
                     // Writes the whole target once more, so the final text does not depend on the
                     // float that was animated.
                     if (self->SuccessPrizeText)
                         self->SuccessPrizeText->SetText(Utility::ToPriceText(target));
                     // The ranking is requested only when the count is complete, so the player
                     // sees the final sum first.
                     self->ActivateWorldRankingUI(kRankDelayAfterCount);
                 });
}

void UIGameEnd::CurrencyMultiplierRewarded_Skip() {
    videoPending_ = false;
    // After a settled result the buttons stay off, even if the video reports late.
    if (paid_) return;
    SetClickable(SuccessRewardedButton, true);
    if (!TutorialManager::IsInTutorialNow()) SetShown(SuccessNoThanksButton, true);
}

void UIGameEnd::CurrencyMultiplierRewarded_Fail() {
    if (InGameAdsManager* ads = InGameAdsManager::Instance()) ads->ShowFailedAdInfo();
    CurrencyMultiplierRewarded_Skip();
}

void UIGameEnd::GetCurrencyMultiplierNoThanksButton() {
    // The pending video is tested first: in the other order a press during a video would use up
    // Settle, and the reward could no longer be paid.
    if (videoPending_ || !Settle()) return;
    SetShown(SuccessNoThanksButton, false);
    SetClickable(SuccessRewardedButton, false);
    // Nothing is credited here, because the plain prize was saved with the win.
    ActivateWorldRankingUI(0.0f);
}

void UIGameEnd::ActivateWorldRankingUI(float delay) {
    if (rankOpening_) return;
    // Set when the opening is requested, not when it happens, so further calls during the delay
    // start no second routine.
    rankOpening_ = true;
    StartRoutine(OpenRankLater(delay));
}

ff::Routine UIGameEnd::OpenRankLater(float delay) {
    co_await ff::WaitForSeconds{delay};
    // Both layouts are closed whichever was shown, so this does not need to know the result.
    if (SuccessUI) SuccessUI->SetActive(false);
    if (FailUI) FailUI->SetActive(false);
    if (WorldWideUI) WorldWideUI->gameObject()->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// The loss layout
// ---------------------------------------------------------------------------------------------

void UIGameEnd::RetryRewardedButton() {
    if (paid_ || videoPending_) return;
    SetClickable(FailRewardedButton, false);
    SetShown(FailNoThanksButton, false);
    InGameAdsManager* ads = InGameAdsManager::Instance();
    if (!ads) {
        RetryRewarded_Fail();
        return;
    }
    videoPending_ = true;
    ff::Handle<UIGameEnd> self = this;
    ads->WatchRewardAd(
        kRewardedPlacement,
        [self] {
            if (self) self->RetryRewarded_Success();
        },
        [self] {
            if (self) self->RetryRewarded_Skip();
        },
        [self] {
            if (self) self->RetryRewarded_Fail();
        });
}

// Does not settle: the fight goes on, and paid_ has to stay false for the result that follows. The
// button is made clickable again for the next time the loss layout appears.
void UIGameEnd::RetryRewarded_Success() {
    videoPending_ = false;
    SetClickable(FailRewardedButton, true);
    GamePlayManager* game = GamePlayManager::Instance();
    if (FightGameplayManager* fight = game ? game->FightGameplayManager.Get() : nullptr)
        fight->ContinueGameWithRewarded();
}

void UIGameEnd::RetryRewarded_Skip() {
    videoPending_ = false;
    SetClickable(FailRewardedButton, true);
    // No tutorial check as in the win layout, in keeping with Initialize, which shows this decline
    // during the tutorial too.
    SetShown(FailNoThanksButton, true);
}

void UIGameEnd::RetryRewarded_Fail() {
    RetryRewarded_Skip();
}

void UIGameEnd::RetryNoThanksButton() {
    // The controller saves the prize with the counted loss.
    if (videoPending_ || !Settle()) return;
    SetShown(FailNoThanksButton, false);
    SetClickable(FailRewardedButton, false);
    if (GamePlayManager* game = GamePlayManager::Instance()) game->LoadMainMenu(false);
}
