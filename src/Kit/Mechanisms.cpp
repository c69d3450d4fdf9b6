/*
 * Chooses between house ads and the mediation provider for each ad the game asks for, and reports
 * the outcome as events. A full-screen request stores its placement and lets HouseAdRotation pick;
 * it then starts an ad, or logs a failure and raises it at the end of the frame. House-ad hooks,
 * set in Initialize, and provider events, connected in SetAdsProvider, end in the same mechanism
 * events, so listeners need not know the source. The banner part runs its own rotation from a
 * counter and a timer, and comes back after full-screen ads through the facade's events.
 */
#include "Kit/Mechanisms.h"

#include "Kit/DecisionLog.h"
#include "Kit/RemoteSwitches.h"
#include "Kit/Velkit.h"

namespace kit {
// ---------------------------------------------------------------------------------------------
// 1. InterstitialMechanism

void InterstitialMechanism::Initialize() {
    // The hooks hold a handle and not a raw pointer, so one that fires after this component is
    // gone gets null and does nothing.
    ff::Handle<InterstitialMechanism> self = this;
    houseAds_.SetHooks(this, {.clicked =
                                  [self] {
                                      if (auto* m = self.Get()) m->InterstitialClickEvent.Invoke();
                                  },
                              .shown =
                                  [self] {
                                      if (auto* m = self.Get()) m->OnHouseAdShown();
                                  },
                              .ended =
                                  [self](bool closed) {
                                      if (auto* m = self.Get()) m->OnHouseAdEnded(closed);
                                  }});
    houseAds_.FollowInterval(switches::QuilloInterstitialInterval);
}

void InterstitialMechanism::SetAdsProvider(AdsProviderHandle provider) {
    // Later providers are ignored, so the subscriptions are made once and no event is forwarded
    // twice. A null call leaves the place open for a later provider.
    if (adsProvider_ || !provider) return;
    adsProvider_ = provider;
    ff::Handle<InterstitialMechanism> self = this;
    connections_.push_back(provider->EndOfAdEvent.Subscribe([self] {
        auto* m = self.Get();
        if (!m) return;
        if (std::exchange(m->showBannerAgain_, false)) Velkit::ShowBanner();
        m->InterstitialCloseEvent.Invoke();
    }));
    connections_.push_back(provider->InterstitialClickedEvent.Subscribe([self] {
        if (auto* m = self.Get()) m->InterstitialClickEvent.Invoke();
    }));
    connections_.push_back(
        provider->InterstitialDisplayEvent.Subscribe([self](const std::string& p) {
            if (auto* m = self.Get()) m->InterstitialDisplayEvent.Invoke(p);
        }));
    connections_.push_back(provider->AdFailEvent.Subscribe([self] {
        if (auto* m = self.Get()) {
            LogAdDecision(AdType::Interstitial, m->lastPlacement_, AdOutcome::Failed,
                          "the mediated ad failed to display");
            m->InterstitialFailEvent.Invoke();
        }
    }));
}

// The flag is set only when a banner was on screen, so the end of the ad does not bring up one
// that was not showing. The hide is asked for before listeners hear of the display.
void InterstitialMechanism::OnHouseAdShown() {
    if (BannerMechanism::BannerOnScreen()) {
        Velkit::HideBanner();
        showBannerAgain_ = true;
    }
    InterstitialDisplayEvent.Invoke(lastPlacement_);
}

// A used house interstitial is replaced only when the next one is asked for.
void InterstitialMechanism::OnHouseAdEnded(bool closed) {
    // Released before the events, so a listener that asks for another ad straight away does not
    // meet the used one.
    houseAds_.Release();
    if (!closed) return InterstitialFailEvent.Invoke();
    if (std::exchange(showBannerAgain_, false)) Velkit::ShowBanner();
    InterstitialCloseEvent.Invoke();
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    return houseAds_.IsReady(
        [&] { return adsProvider_ && adsProvider_->IsInterstitialReady(placement); });
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    // Stored first, because the house-ad hooks and FailNextFrame take the placement from this
    // field.
    lastPlacement_ = placement;
    switch (houseAds_.Choose(
        [&] { return adsProvider_ && adsProvider_->IsInterstitialReady(placement); })) {
        case HouseAdRotation::Pick::HouseAd:
            LogAdDecision(AdType::Interstitial, placement, AdOutcome::Shown,
                          "house ad (" + houseAds_.Describe() + ")");
            return houseAds_.ShowHouseAd();
        case HouseAdRotation::Pick::Mediated:
            LogAdDecision(AdType::Interstitial, placement, AdOutcome::Shown,
                          "mediated ad ready (" + houseAds_.Describe() + ")");
            return adsProvider_->ShowAdWithLocation(placement);
        case HouseAdRotation::Pick::Fail:
            return FailNextFrame(std::string("no mediated ad ready and ") + houseAds_.FailReason());
    }
}

// The failure is logged at once but raised at the end of the frame, so a listener that asks again
// does not re-enter the ShowInterstitial call that failed.
void InterstitialMechanism::FailNextFrame(std::string reason) {
    LogAdDecision(AdType::Interstitial, lastPlacement_, AdOutcome::Failed, reason);
    // The handle is a parameter and not a capture: a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object, which is gone after this statement.
    StartRoutine([](ff::Handle<InterstitialMechanism> h) -> ff::Routine {
        co_await ff::WaitForEndOfFrame{};
        if (auto* m = h.Get()) m->InterstitialFailEvent.Invoke();
    }(this));
}

// ---------------------------------------------------------------------------------------------
// 2. RewardedMechanism

void RewardedMechanism::Initialize() {
    // Unlike the interstitial hooks, these go through the virtual On... methods, as the provider's
    // events do, so an override in a derived class sees house ads and mediated videos alike.
    ff::Handle<RewardedMechanism> self = this;
    houseAds_.SetHooks(this, {.clicked =
                                  [self] {
                                      if (auto* m = self.Get()) m->OnVideoClickEvent();
                                  },
                              .shown =
                                  [self] {
                                      if (auto* m = self.Get())
                                          m->OnVideoDisplayEvent(m->lastPlacement_);
                                  },
                              .ended =
                                  [self](bool closed) {
                                      if (auto* m = self.Get()) m->OnHouseAdEnded(closed);
                                  }});
    houseAds_.FollowInterval(switches::QuilloRewardedInterval);
}

void RewardedMechanism::SetAdsProvider(AdsProviderHandle provider) {
    if (adsProvider_ || !provider) return;
    adsProvider_ = provider;
    ff::Handle<RewardedMechanism> self = this;
    connections_.push_back(provider->VideoCachedSuccessfulEvent.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoCachedSuccessfulEvent();
    }));
    connections_.push_back(provider->VideoDisplayEvent.Subscribe([self](const std::string& p) {
        if (auto* m = self.Get()) m->OnVideoDisplayEvent(p);
    }));
    connections_.push_back(provider->VideoSuccessEvent.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoSuccessEvent();
    }));
    connections_.push_back(provider->VideoFailEvent.Subscribe([self](const std::string& p) {
        if (auto* m = self.Get()) {
            LogAdDecision(AdType::Rewarded, p, AdOutcome::Failed,
                          "the mediated video failed to show");
            m->OnVideoFailEvent(p);
        }
    }));
    connections_.push_back(provider->VideoCaneceledEvent.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoCanceledEvent();
    }));
    connections_.push_back(provider->VideoClickEvent.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoClickEvent();
    }));
}

// The reward is read before the ad goes, and the next house ad is held at once.
void RewardedMechanism::OnHouseAdEnded(bool closed) {
    bool earned = houseAds_.held() && houseAds_.held()->GrantReward();
    // Exactly one outcome is raised. A show that ends with closed false fails even if the reward
    // was earned; a closed one succeeds with a reward and counts as cancelled without it. The old
    // ad is still held while listeners run.
    if (!closed)
        OnVideoFailEvent(lastPlacement_);
    else if (earned)
        OnVideoSuccessEvent();
    else
        OnVideoCanceledEvent();
    houseAds_.Release();
    houseAds_.Load();
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    return houseAds_.IsReady(
        [&] { return adsProvider_ && adsProvider_->IsVideoAvailable(placement); });
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement_ = placement;
    switch (houseAds_.Choose(
        [&] { return adsProvider_ && adsProvider_->IsVideoAvailable(placement); })) {
        case HouseAdRotation::Pick::HouseAd:
            LogAdDecision(AdType::Rewarded, placement, AdOutcome::Shown,
                          "house ad (" + houseAds_.Describe() + ")");
            return houseAds_.ShowHouseAd();
        case HouseAdRotation::Pick::Mediated:
            LogAdDecision(AdType::Rewarded, placement, AdOutcome::Shown,
                          "mediated video ready (" + houseAds_.Describe() + ")");
            return adsProvider_->ShowVideo(placement);
        case HouseAdRotation::Pick::Fail:
            return FailNextFrame(std::string("no mediated video ready and ") +
                                 houseAds_.FailReason());
    }
}

void RewardedMechanism::FailNextFrame(std::string reason) {
    LogAdDecision(AdType::Rewarded, lastPlacement_, AdOutcome::Failed, reason);
    StartRoutine([](ff::Handle<RewardedMechanism> h) -> ff::Routine {
        co_await ff::WaitForEndOfFrame{};
        if (auto* m = h.Get()) m->OnVideoFailEvent(m->lastPlacement_);
    }(this));
}

// ---------------------------------------------------------------------------------------------
// 3. BannerMechanism

namespace {
ff::Handle<BannerMechanism>& TheBanner() {
    // Built on first use, so it does not depend on the order in which globals in other source
    // files are initialised.
    static ff::Handle<BannerMechanism> instance;
    return instance;
}
}  // namespace

BannerMechanism* BannerMechanism::Instance() {
    return TheBanner().Get();
}
bool BannerMechanism::BannerOnScreen() {
    auto* b = Instance();
    return b && b->bannerOnScreen_;
}

void BannerMechanism::Awake() {
    TheBanner() = this;
    ff::Handle<BannerMechanism> self = this;
    auto after = [self] {
        if (auto* b = self.Get()) b->AfterFullscreenAd();
    };
    auto afterPlacement = [after](const std::string&) { after(); };
    connections_.push_back(Velkit::InterstitialCloseEvent().Subscribe(after));
    connections_.push_back(Velkit::InterstitialFailEvent().Subscribe(after));
    connections_.push_back(Velkit::VideoCancelEvent().Subscribe(after));
    connections_.push_back(Velkit::VideoFailEvent().Subscribe(after));
    connections_.push_back(Velkit::VideoSuccessEvent().Subscribe(after));
    (void)afterPlacement;
}

void BannerMechanism::SetAdsProvider(AdsProviderHandle provider) {
    // Unlike the other two mechanisms, this one stores what each call gives it, null included;
    // without a provider a mediated turn is queued.
    adsProvider_ = provider;
    if (!provider) return;
    ff::Handle<BannerMechanism> self = this;
    connections_.push_back(provider->BannerShowEvent.Subscribe([self] {
        auto* b = self.Get();
        if (b && b->quilloOnScreen_ && b->adsProvider_) b->adsProvider_->HideBanner();
    }));
}

void BannerMechanism::ReadRefreshTime() {
    refreshTimer_ = ReadSwitch(switches::BannerRefreshTime, refreshTimer_);
}

void BannerMechanism::ReadInterval() {
    interval_ = ReadSwitch(switches::QuilloBannerInterval);
}

void BannerMechanism::ShowBanner() {
    // A call refused here leaves bannerShouldBeShowed_ as it was, so the request is not remembered
    // for later.
    if (!Velkit::InitializationComplete() || bannerOnScreen_ || interstitialOnScreen_) return;
    // Clears what the last turn left. Passing true also clears bannerShouldBeShowed_, so that flag
    // has to be set after this call and not before it.
    HideBanner(true);
    bannerShouldBeShowed_ = true;
    ReadRefreshTime();
    timerRunning_ = true;
    timer_ = ff::Time::RealtimeSinceStartup();
    ReadInterval();

    // With interval 3, counts 0, 3 and 6 are house turns and those between are mediated; with 1,
    // each turn is a house turn. An interval of 0 gives no house turns, and the first test then
    // keeps the modulo from dividing by zero.
    if (interval_ >= 1 && count_ % interval_ == 0) {
        quilloOnScreen_ = true;
        if (ShowHouseBanner()) {
            LogAdDecision(AdType::Banner, "", AdOutcome::Shown,
                          "house banner (interval " + std::to_string(interval_) + ", show " +
                              std::to_string(count_ + 1) + ")");
        } else {
            LogAdDecision(AdType::Banner, "", AdOutcome::Failed,
                          "house banner's turn and none to be had; slot empty until refresh");
        }
        if (adsProvider_) adsProvider_->HideBanner();
        // The turn counts as taken even when no house banner was found: further ShowBanner calls
        // return early until a refresh or a hide ends it, and the rotation moves on.
        bannerOnScreen_ = true;
        ++count_;
        return;
    }
    if (adsProvider_) {
        adsProvider_->ShowBanner();
        bannerOnScreen_ = true;
        ++count_;
        LogAdDecision(AdType::Banner, "", AdOutcome::Shown,
                      "mediated banner (interval " + std::to_string(interval_) + ")");
        return;
    }
    // The count is not advanced on this path, so the same turn is still due when a provider
    // arrives. The flag keeps repeated calls from starting a second waiting routine.
    if (bannerQueued_) return;
    bannerQueued_ = true;
    LogAdDecision(AdType::Banner, "", AdOutcome::Skipped, "no provider yet; queued");
    // The queue re-runs the whole decision once a provider exists, so a banner that the game
    // no longer wants, or a full-screen ad now up, is respected.
    StartRoutine([](ff::Handle<BannerMechanism> h) -> ff::Routine {
        while (h && !h->adsProvider_) co_await ff::WaitForSecondsRealtime{1};
        auto* b = h.Get();
        if (!b) co_return;
        b->bannerQueued_ = false;
        if (b->bannerShouldBeShowed_ && !b->interstitialOnScreen_) {
            // ShowBanner returns early while this is set, so it is cleared to let the queued
            // decision run.
            b->bannerOnScreen_ = false;
            b->ShowBanner();
        }
    }(this));
}

// Shows the held house banner, or a fresh one when none is held. A held banner that the service
// retired is dropped and replaced at once: kept, it would fail on every later turn.
bool BannerMechanism::ShowHouseBanner() {
    // Two tries, because a banner can turn out to be retired only after Show. The second try then
    // drops it and asks for a fresh one; if that retires too, the turn fails. The local ad is a
    // reference to the member, so assigning to it changes what is held.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto& ad = currentlyDisplayedCrossPromoBanner_;
        if (ad && ad->IsRetired()) {
            crossPromoShown_.Disconnect();
            ad = nullptr;
            quilloBannerTime_ = 0;
        }
        if (!ad) ad = CrossPromoAds::GetAd(AdUnit::Banner);
        if (!ad) return false;
        ff::Handle<BannerMechanism> self = this;
        // Subscribed before Show, so that a Shown event raised inside that call is not missed.
        crossPromoShown_ = ad->Shown.Subscribe([self] {
            if (auto* b = self.Get()) b->BannerShown.Invoke();
        });
        ad->Show();
        if (!ad->IsRetired()) return true;
    }
    return false;
}

// With userAction true the game no longer wants a banner. With false the banner only makes room
// for a refresh or a full-screen ad, and bannerShouldBeShowed_ survives so that it can return.
void BannerMechanism::HideBanner(bool userAction) {
    double now = ff::Time::RealtimeSinceStartup();
    // Has to come before the flags are cleared below, since only house turns add to this time.
    if (quilloOnScreen_) quilloBannerTime_ += now - timer_;
    if (userAction) bannerShouldBeShowed_ = false;
    bool wasOnScreen = bannerOnScreen_;
    bannerOnScreen_ = quilloOnScreen_ = timerRunning_ = false;
    crossPromoShown_.Disconnect();
    if (currentlyDisplayedCrossPromoBanner_) {
        // A house banner is reused until its turns add up to more than the refresh time. If that
        // is 30 s, a banner hidden after 12 s is kept, and a second turn of 20 s makes 32 s and
        // destroys it.
        if (quilloBannerTime_ > refreshTimer_) {
            currentlyDisplayedCrossPromoBanner_->Destroy();
            currentlyDisplayedCrossPromoBanner_ = nullptr;
            quilloBannerTime_ = 0;
        } else {
            currentlyDisplayedCrossPromoBanner_->Hide();
        }
    }
    if (adsProvider_) adsProvider_->HideBanner();
    if (wasOnScreen)
        LogAdDecision(AdType::Banner, "", AdOutcome::Skipped,
                      userAction ? "hidden by the game" : "stepped aside");
}

void BannerMechanism::Update() {
    if (!timerRunning_ || ff::Time::RealtimeSinceStartup() - timer_ <= refreshTimer_) return;
    if (interval_ == 0) return;  // the SDK refreshes its own banner
    // Hiding clears bannerOnScreen_, without which ShowBanner would refuse. ShowBanner then reads
    // both switches again and restarts the timer, so changed values take effect with the new
    // banner.
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    // Set even when no banner is up, so that ShowBanner refuses until AfterFullscreenAd clears it.
    interstitialOnScreen_ = true;
    if (bannerOnScreen_) HideBanner(false);
}

// The returning banner is a new turn with a fresh timer and the next count: with interval 2, a
// house banner interrupted after count 0 is followed by a mediated one at count 1. If the banner
// never left the screen, nothing is shown again.
void BannerMechanism::AfterFullscreenAd() {
    interstitialOnScreen_ = false;
    if (bannerShouldBeShowed_ && !bannerOnScreen_) ShowBanner();
}

}  // namespace kit
