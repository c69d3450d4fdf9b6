#include "Kit/Mechanisms.h"

#include "CloudBridges/IRemoteConfigService.h"
#include "Core/Core.h"
#include "Kit/DecisionLog.h"
#include "Kit/RemoteSwitches.h"
#include "Kit/Velkit.h"

namespace kit {
namespace {

std::shared_ptr<Orvane::IRemoteConfigService> Remote() {
    return Orvane::Core::GetService<Orvane::IRemoteConfigService>();
}

void SubscribeRemote(ff::Component* owner, std::vector<ff::Connection>& connections,
                     std::function<void()> reread) {
    auto remote = Remote();
    if (!remote) return;
    (void)owner;
    connections.push_back(remote->RemoteConfigLoadingSucceeded().Subscribe(
        [reread](const Orvane::RemoteConfigTable&) { reread(); }));
}

std::string Describe(int interval, int counter) {
    return "house-ad interval " + std::to_string(interval) + ", counter " + std::to_string(counter);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 1. InterstitialMechanism

void InterstitialMechanism::Initialize() {
    ff::Handle<InterstitialMechanism> self = this;
    if (auto remote = Remote(); remote && remote->IsRemoteConfigLoaded()) GetConfiguration();
    SubscribeRemote(this, connections_, [self] {
        if (auto* m = self.Get()) m->GetConfiguration();
    });
}

void InterstitialMechanism::GetConfiguration() {
    cpInterstitialInterval_ =
        ReadSwitch(switches::QuilloInterstitialInterval, cpInterstitialInterval_);
    if (cpInterstitialInterval_ > 0 && !cpInterstitial_) LoadCrossPromo();
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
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

bool InterstitialMechanism::LoadCrossPromo() {
    if (cpInterstitialInterval_ < 0) return false;
    auto ad = CrossPromoAds::GetAd(AdUnit::Interstitial);
    if (!ad) return false;
    cpInterstitial_ = ad;
    ff::Handle<InterstitialMechanism> self = this;
    cpConnections_.push_back(ad->Clicked.Subscribe([self] {
        if (auto* m = self.Get()) m->InterstitialClickEvent.Invoke();
    }));
    cpConnections_.push_back(ad->Shown.Subscribe([self] {
        auto* m = self.Get();
        if (!m) return;
        if (BannerMechanism::BannerOnScreen()) {
            Velkit::HideBanner();
            m->showBannerAgain_ = true;
        }
        m->InterstitialDisplayEvent.Invoke(m->lastPlacement_);
    }));
    auto afterFrame = [self](bool closed) {
        if (auto* m = self.Get())
            m->StartRoutine([](ff::Handle<InterstitialMechanism> h, bool wasClosed) -> ff::Routine {
                co_await ff::WaitForEndOfFrame{};
                auto* mech = h.Get();
                if (!mech) co_return;
                mech->ReleaseCrossPromo();
                if (wasClosed) {
                    if (std::exchange(mech->showBannerAgain_, false)) Velkit::ShowBanner();
                    mech->InterstitialCloseEvent.Invoke();
                } else {
                    mech->InterstitialFailEvent.Invoke();
                }
            }(self, closed));
    };
    cpConnections_.push_back(ad->Hidden.Subscribe([afterFrame] { afterFrame(true); }));
    cpConnections_.push_back(ad->ShowFailed.Subscribe([afterFrame] { afterFrame(false); }));
    return true;
}

void InterstitialMechanism::ReleaseCrossPromo() {
    cpConnections_.clear();
    if (auto ad = std::exchange(cpInterstitial_, nullptr)) ad->Destroy();
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) return true;
    if (cpInterstitial_) return true;
    return LoadCrossPromo();
}

void InterstitialMechanism::ShowCrossPromo() {
    LogAdDecision(AdType::Interstitial, lastPlacement_, AdOutcome::Shown,
                  "house ad (" + Describe(cpInterstitialInterval_, normalAdsCounter_) + ")");
    normalAdsCounter_ = 0;
    cpInterstitial_->Show();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement_ = placement;
    int n = cpInterstitialInterval_;
    if (n >= 1 && normalAdsCounter_ + 1 >= n && (cpInterstitial_ || LoadCrossPromo()))
        return ShowCrossPromo();
    if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) {
        ++normalAdsCounter_;
        LogAdDecision(AdType::Interstitial, placement, AdOutcome::Shown,
                      "mediated ad ready (" + Describe(n, normalAdsCounter_) + ")");
        adsProvider_->ShowAdWithLocation(placement);
        return;
    }
    if (n < 0) return FailNextFrame("no mediated ad ready and house ads off");
    if (cpInterstitial_ || LoadCrossPromo()) return ShowCrossPromo();
    FailNextFrame("no mediated ad ready and no house ad to be had");
}

void InterstitialMechanism::FailNextFrame(std::string reason) {
    LogAdDecision(AdType::Interstitial, lastPlacement_, AdOutcome::Failed, reason);
    StartRoutine([](ff::Handle<InterstitialMechanism> h) -> ff::Routine {
        co_await ff::WaitForEndOfFrame{};
        if (auto* m = h.Get()) m->InterstitialFailEvent.Invoke();
    }(this));
}

// ---------------------------------------------------------------------------------------------
// 2. RewardedMechanism

void RewardedMechanism::Initialize() {
    ff::Handle<RewardedMechanism> self = this;
    if (auto remote = Remote(); remote && remote->IsRemoteConfigLoaded()) GetConfiguration();
    SubscribeRemote(this, connections_, [self] {
        if (auto* m = self.Get()) m->GetConfiguration();
    });
}

void RewardedMechanism::GetConfiguration() {
    cpRewardedInterval_ = ReadSwitch(switches::QuilloRewardedInterval, cpRewardedInterval_);
    if (cpRewardedInterval_ > 0 && !cpRewarded_) LoadCrossPromo();
}

void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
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

bool RewardedMechanism::LoadCrossPromo() {
    if (cpRewardedInterval_ < 0) return false;
    auto ad = CrossPromoAds::GetAd(AdUnit::Rewarded);
    if (!ad) return false;
    cpRewarded_ = ad;
    ff::Handle<RewardedMechanism> self = this;
    cpConnections_.push_back(ad->Clicked.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoClickEvent();
    }));
    cpConnections_.push_back(ad->Shown.Subscribe([self] {
        if (auto* m = self.Get()) m->OnVideoDisplayEvent(m->lastPlacement_);
    }));
    auto afterFrame = [self](bool closed) {
        if (auto* m = self.Get())
            m->StartRoutine([](ff::Handle<RewardedMechanism> h, bool wasClosed) -> ff::Routine {
                co_await ff::WaitForEndOfFrame{};
                auto* mech = h.Get();
                if (!mech) co_return;
                bool earned = mech->cpRewarded_ && mech->cpRewarded_->GrantReward();
                if (!wasClosed)
                    mech->OnVideoFailEvent(mech->lastPlacement_);
                else if (earned)
                    mech->OnVideoSuccessEvent();
                else
                    mech->OnVideoCanceledEvent();
                mech->ReleaseCrossPromo();
                mech->LoadCrossPromo();
            }(self, closed));
    };
    cpConnections_.push_back(ad->Hidden.Subscribe([afterFrame] { afterFrame(true); }));
    cpConnections_.push_back(ad->ShowFailed.Subscribe([afterFrame] { afterFrame(false); }));
    return true;
}

void RewardedMechanism::ReleaseCrossPromo() {
    cpConnections_.clear();
    if (auto ad = std::exchange(cpRewarded_, nullptr)) ad->Destroy();
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) return true;
    if (cpRewarded_) return true;
    return LoadCrossPromo();
}

void RewardedMechanism::ShowCrossPromo() {
    LogAdDecision(AdType::Rewarded, lastPlacement_, AdOutcome::Shown,
                  "house ad (" + Describe(cpRewardedInterval_, normalAdsCounter_) + ")");
    normalAdsCounter_ = 0;
    cpRewarded_->Show();
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement_ = placement;
    int n = cpRewardedInterval_;
    if (n > 0 && normalAdsCounter_ + 1 >= n && (cpRewarded_ || LoadCrossPromo()))
        return ShowCrossPromo();
    if (!adsProvider_ || !adsProvider_->IsVideoAvailable(placement)) {
        if (n >= 0 && (cpRewarded_ || LoadCrossPromo())) return ShowCrossPromo();
        return FailNextFrame(n < 0 ? "no mediated video ready and house ads off"
                                   : "no mediated video ready and no house ad to be had");
    }
    ++normalAdsCounter_;
    LogAdDecision(AdType::Rewarded, placement, AdOutcome::Shown,
                  "mediated video ready (" + Describe(n, normalAdsCounter_) + ")");
    adsProvider_->ShowVideo(placement);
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

void BannerMechanism::SetAdsProvider(IAdsProvider* provider) {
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
    if (!Velkit::InitializationComplete() || bannerOnScreen_ || interstitialOnScreen_) return;
    HideBanner(true);
    bannerShouldBeShowed_ = true;
    ReadRefreshTime();
    timerRunning_ = true;
    timer_ = ff::Time::RealtimeSinceStartup();
    ReadInterval();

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
            b->bannerOnScreen_ = false;
            b->ShowBanner();
        }
    }(this));
}

// Shows the held house banner, or a fresh one when none is held. A held banner that the service
// retired is dropped and replaced at once: kept, it would fail on every later turn.
bool BannerMechanism::ShowHouseBanner() {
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
        crossPromoShown_ = ad->Shown.Subscribe([self] {
            if (auto* b = self.Get()) b->BannerShown.Invoke();
        });
        ad->Show();
        if (!ad->IsRetired()) return true;
    }
    return false;
}

void BannerMechanism::HideBanner(bool userAction) {
    double now = ff::Time::RealtimeSinceStartup();
    if (quilloOnScreen_) quilloBannerTime_ += now - timer_;
    if (userAction) bannerShouldBeShowed_ = false;
    bool wasOnScreen = bannerOnScreen_;
    bannerOnScreen_ = quilloOnScreen_ = timerRunning_ = false;
    crossPromoShown_.Disconnect();
    if (currentlyDisplayedCrossPromoBanner_) {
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
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen_ = true;
    if (bannerOnScreen_) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    interstitialOnScreen_ = false;
    if (bannerShouldBeShowed_ && !bannerOnScreen_) ShowBanner();
}

}  // namespace kit
