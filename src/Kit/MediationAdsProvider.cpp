/*
 * Drives the mediation SDK for rewarded videos, interstitials and one bottom banner, and turns its
 * callbacks into provider events. Initialize sets consent, user id and listener before it starts
 * the SDK; the SDK's own ready callback then begins the first loads. From there each format feeds
 * itself: a failed load is retried after a growing delay, and a hidden or undisplayable ad is
 * replaced by a new load. Listener callbacks pass through OnMain, so the state flags are changed
 * on the main thread. Paid impressions go to the revenue tracker, analytics, attribution and
 * social SDKs.
 */
#include "Kit/MediationAdsProvider.h"

#include <algorithm>
#include <cmath>

#include "CloudBridges/IAnalyticsService.h"
#include "Core/Core.h"
#include "Kit/RemoteSwitches.h"
#include "Kit/Trackers.h"
#include "Kit/Velkit.h"
#include "Logger/Log.h"
#include "Platform/Sdk/Sdks.h"

namespace kit {
namespace {

using ff::sdk::AdInfo;

// Hands an SDK callback to the main thread; dropped when the provider is gone by then.
template <class F>
auto OnMain(ff::Handle<MediationAdsProvider> self, F f) {
    // The arguments are captured by copy, because the SDK's call has returned by the time the
    // posted function runs and references to them could dangle.
    return [self, f](auto&&... args) {
        ff::MainThread::Post([self, f, args...] {
            if (auto* p = self.Get()) f(*p, args...);
        });
    };
}

}  // namespace

float MediationAdsProvider::RetryDelaySeconds(float attempt) {
    // Attempt 1 waits about 1.4 s, attempt 2 waits 2 s and attempt 4 waits 4 s. Attempt 12 reaches
    // 64 s, and later ones stay there.
    return std::min(MaxRetryDelaySeconds, std::pow(2.0f, attempt / 2.0f));
}

bool MediationAdsProvider::SdkUp() const {
    return sdk_ && sdk_->IsInitialized();
}

void MediationAdsProvider::Initialize(bool autoInterstitialCaching) {
    ff::GameObject* child = ff::GameObject::Create("AdImpressionTracker", gameObject());
    auto* tracker = child->AddComponent<AdImpressionTracker>();
    tracker->GetLifetimeRevenue();
    impressionTracker_ = tracker;
    autoInterstitialCaching_ = autoInterstitialCaching;

    sdk_ = ff::sdk::Sdks::Mediation();
    // Without an SDK initialized_ stays false and sdk_ stays null, so later calls have to cope
    // with a null sdk_; SdkUp covers that for most of them.
    if (!sdk_) {
        Orvane::Log::Error("Velkit :: no mediation SDK installed; ads stay off in this run");
        return;
    }
    std::string sdkKey = Velkit::GetLocalParameter("Medrix_id");
    videoId_ = Velkit::GetLocalParameter("medrix_video_id");
    interstitialId_ = Velkit::GetLocalParameter("medrix_interstitial_id");
    bannerId_ = Velkit::GetLocalParameter("medrix_banner_id");
    initialized_ = true;
    // Applies the consent stored by any earlier SetConsent. This, the user id and the listener all
    // come before sdk_->Initialize, so they are in place when the SDK starts and its ready
    // callback has somewhere to go.
    ChangeConsent(consent_);
    if (auto attribution = ff::sdk::Sdks::Attribution())
        sdk_->SetUserId(attribution->AttributionId());
    Wire();
    sdk_->SetSdkKey(sdkKey);
    sdk_->Initialize();
}

void MediationAdsProvider::Wire() {
    ff::Handle<MediationAdsProvider> self = this;
    ff::sdk::MediationListener l;
    l.sdkInitialized = OnMain(self, [](MediationAdsProvider& p) { p.OnSdkInitialized(); });
    l.rewardedLoaded = OnMain(self, [](MediationAdsProvider& p, const std::string&) {
        p.retryAttempt_ = 0;
        p.VideoCachedSuccessfulEvent.Invoke();
    });
    l.rewardedLoadFailed = OnMain(self, [](MediationAdsProvider& p, const std::string&, int code) {
        p.VideoCachedFailEvent.Invoke();
        // Raised before the delay is worked out, so the first failure counts as attempt 1. A
        // successful load sets it back to 0, and the next failure starts again from the short
        // delay.
        p.retryAttempt_ += 1;
        float delay = RetryDelaySeconds(p.retryAttempt_);
        Orvane::Log::Info("Velkit :: rewarded load failed (" + std::to_string(code) +
                          "); next try in " + std::to_string(delay) + " s");
        p.StartRoutine([](ff::Handle<MediationAdsProvider> h, float wait) -> ff::Routine {
            co_await ff::WaitForSecondsRealtime{wait};
            if (auto* q = h.Get()) q->LoadVideo();
        }(ff::Handle<MediationAdsProvider>(&p), delay));
    });
    l.rewardedDisplayFailed = OnMain(self, [](MediationAdsProvider& p, const AdInfo&, int) {
        p.wasRewarded_ = false;
        // With the outcome settled here, a reward that arrives later is ignored and a later hidden
        // callback reports nothing more for this show.
        p.outcomePending_ = false;
        p.VideoFailEvent.Invoke(p.lastVideoPlacement_);
        p.isVideoShowed_ = false;
        p.LoadVideo();
    });
    l.rewardedDisplayed = OnMain(self, [](MediationAdsProvider& p, const AdInfo&) {
        p.VideoDisplayEvent.Invoke(p.lastVideoPlacement_);
    });
    l.rewardedClicked =
        OnMain(self, [](MediationAdsProvider& p, const AdInfo&) { p.VideoClickEvent.Invoke(); });
    l.rewardedRewarded = OnMain(self, [](MediationAdsProvider& p, const AdInfo&) {
        if (p.outcomePending_) p.wasRewarded_ = true;  // a reward after the outcome pays nothing
    });
    l.rewardedHidden =
        OnMain(self, [](MediationAdsProvider& p, const AdInfo&) { p.OnVideoHidden(); });
    l.interstitialLoaded = OnMain(self, [](MediationAdsProvider& p, const std::string&) {
        p.retryInterstitialAttempt_ = 0;
        p.InterstitialCachedSuccessfulEvent.Invoke();
    });
    l.interstitialLoadFailed =
        OnMain(self, [](MediationAdsProvider& p, const std::string&, int code) {
            p.InterstitialCachedFailEvent.Invoke();
            p.retryInterstitialAttempt_ += 1;
            float delay = RetryDelaySeconds(p.retryInterstitialAttempt_);
            Orvane::Log::Info("Velkit :: interstitial load failed (" + std::to_string(code) +
                              "); next try in " + std::to_string(delay) + " s");
            p.StartRoutine([](ff::Handle<MediationAdsProvider> h, float wait) -> ff::Routine {
                co_await ff::WaitForSecondsRealtime{wait};
                if (auto* q = h.Get()) q->CacheInterstitial();
            }(ff::Handle<MediationAdsProvider>(&p), delay));
        });
    l.interstitialDisplayFailed = OnMain(self, [](MediationAdsProvider& p, const AdInfo&, int) {
        p.AdFailEvent.Invoke();
        // Reloads whatever autoInterstitialCaching_ says: the flag governs the first load, not the
        // ones that follow a show or a failed load.
        p.CacheInterstitial();
    });
    l.interstitialDisplayed = OnMain(self, [](MediationAdsProvider& p, const AdInfo&) {
        p.InterstitialDisplayEvent.Invoke(p.lastInterstitialPlacement_);
    });
    l.interstitialClicked = OnMain(
        self, [](MediationAdsProvider& p, const AdInfo&) { p.InterstitialClickedEvent.Invoke(); });
    l.interstitialHidden = OnMain(self, [](MediationAdsProvider& p, const AdInfo&) {
        p.EndOfAdEvent.Invoke();
        p.CacheInterstitial();
    });
    l.bannerClicked = OnMain(self, [](MediationAdsProvider& p, const AdInfo& info) {
        p.ClickOnBannerEvent.Invoke(info.adUnitId);
    });
    l.revenuePaid =
        OnMain(self, [](MediationAdsProvider& p, const AdInfo& info) { p.OnImpression(info); });
    sdk_->SetListener(std::move(l));
}

void MediationAdsProvider::SetConsent(bool hasConsent) {
    // Kept even before Initialize, which passes the stored value to the SDK; from then on changes
    // go through at once.
    consent_ = hasConsent;
    if (initialized_ && sdk_) ChangeConsent(hasConsent);
}

// Needs a non-null sdk_, which both callers make sure of. Do-not-sell is the reverse of consent:
// refusing sets it to true.
void MediationAdsProvider::ChangeConsent(bool consent) {
    if (consent) sdk_->SetSocialDataProcessingOptions({});
    consent_ = consent;
    sdk_->SetHasUserConsent(consent);
    sdk_->SetDoNotSell(!consent);
}

void MediationAdsProvider::OnSdkInitialized() {
    Orvane::Log::Info("Velkit :: mediation SDK initialised");
    LoadVideo();
    if (autoInterstitialCaching_) CacheInterstitial();
    // Catches up on a ShowBanner that came too early, unless HideBanner has withdrawn it since.
    if (bannerWanted_) ShowBanner();
}

void MediationAdsProvider::LoadVideo() {
    GetVideoRequestEvent.Invoke();
    if (sdk_) sdk_->LoadRewarded(videoId_);
}

void MediationAdsProvider::CacheInterstitial() {
    // A call before the SDK is up loads nothing and raises no request event; OnSdkInitialized
    // makes the first load when automatic caching is on.
    if (!SdkUp()) return;
    sdk_->LoadInterstitial(interstitialId_);
    GetInterstitialRequestEvent.Invoke();
}

void MediationAdsProvider::StartCachingInterstitial() {
    // Does nothing with automatic caching on, where the first load is already started by
    // OnSdkInitialized.
    if (!autoInterstitialCaching_) CacheInterstitial();
}

bool MediationAdsProvider::IsInterstitialReady(const std::string&) {
    return SdkUp() && sdk_->IsInterstitialReady(interstitialId_);
}

void MediationAdsProvider::ShowAdWithLocation(const std::string& placement) {
    // Returns without raising an event when nothing is ready, unlike ShowVideo, so the caller has
    // to check readiness first.
    if (!IsInterstitialReady(placement)) return;
    lastInterstitialPlacement_ = placement;
    sdk_->ShowInterstitial(interstitialId_, placement);
}

bool MediationAdsProvider::IsVideoAvailable(const std::string&) {
    return SdkUp() && sdk_->IsRewardedReady(videoId_);
}

// A show that cannot start fails with its own placement: the caller's placement is what the
// failure is reported under, not the previous show's.
void MediationAdsProvider::ShowVideo(const std::string& placement) {
    if (!IsVideoAvailable(placement)) {
        // The failure waits for the end of the frame so that ShowVideo returns first. The
        // placement is taken by value, since the caller's string may be gone by then.
        StartRoutine([](ff::Handle<MediationAdsProvider> h, std::string where) -> ff::Routine {
            co_await ff::WaitForEndOfFrame{};
            if (auto* p = h.Get()) p->VideoFailEvent.Invoke(where);
        }(this, placement));
        return;
    }
    isVideoShowed_ = true;
    // Clears any reward left from an earlier show before this one opens its own outcome.
    wasRewarded_ = false;
    outcomePending_ = true;
    lastVideoPlacement_ = placement;
    sdk_->ShowRewarded(videoId_, placement);
}

// The reward callback may come after the hidden one, so the verdict waits 0.5 s while the next
// video already loads. With the ad hidden at 10.0 s, a reward at 10.3 s gives success at 10.5 s;
// one at 10.6 s finds the outcome already reported as cancelled and is ignored.
void MediationAdsProvider::OnVideoHidden() {
    isVideoShowed_ = false;
    LoadVideo();
    StartRoutine([](ff::Handle<MediationAdsProvider> h) -> ff::Routine {
        co_await ff::WaitForSecondsRealtime{RewardDecisionSeconds};
        auto* p = h.Get();
        if (!p || !p->outcomePending_) co_return;
        p->outcomePending_ = false;
        bool rewarded = std::exchange(p->wasRewarded_, false);
        if (rewarded)
            p->VideoSuccessEvent.Invoke();
        else
            p->VideoCaneceledEvent.Invoke();
    }(this));
}

// A banner asked for before the SDK is up is put up once it is: the mechanism counts the slot
// as taken and would otherwise leave it empty for good.
void MediationAdsProvider::ShowBanner() {
    bannerWanted_ = true;
    if (!SdkUp()) return;
    BannerShowEvent.Invoke();
    // The SDK's banner is created once and afterwards only shown and hidden.
    if (!isBannerCreated_) {
        sdk_->CreateBottomBanner(bannerId_);
        isBannerCreated_ = true;
    }
    sdk_->ShowBanner(bannerId_);
}

void MediationAdsProvider::HideBanner() {
    // Cleared before the SDK check, so a hide that comes before the SDK is up still cancels the
    // waiting banner.
    bannerWanted_ = false;
    if (!SdkUp()) return;
    sdk_->HideBanner(bannerId_);
    BannerHideEvent.Invoke();
}

void MediationAdsProvider::OnImpression(const AdInfo& info) {
    // This switch holds back only the lifetime total; the reports below are sent either way. Each
    // receiver is optional and skipped when absent, and the social SDK must also be initialised
    // and have its own switch on.
    if (!ReadSwitch(switches::VELKIT_DISABLE_SENDING_IMPRESSION_DATA_IS))
        if (auto* tracker = impressionTracker_.Get())
            tracker->IncreaseLifetimeRevenue(info.revenue);
    Orvane::AnalyticsParameters parameters{{"ad_platform", std::string(PlatformName)},
                                           {"ad_source", info.networkName},
                                           {"ad_format", info.placement},
                                           {"ad_unit_name", info.adUnitId},
                                           {"currency", std::string("USD")},
                                           {"value", info.revenue}};
    if (auto analytics = Orvane::Core::GetService<Orvane::IAnalyticsService>()) {
        analytics->LogEvent("ad_impression", parameters);
        analytics->LogEvent("custom_ad_impression", parameters);
    }
    if (auto attribution = ff::sdk::Sdks::Attribution())
        attribution->LogAdRevenue(info.networkName, PlatformName, info.revenue, "USD",
                                  {{"ad_format", info.placement}, {"ad_unit_name", info.adUnitId}});
    auto social = ff::sdk::Sdks::Social();
    if (social && social->IsInitialized() && ReadSwitch(switches::SOCIAL_TRACKING_IMPRESSION))
        social->LogPurchase(info.revenue, "USD",
                            {{"ad_platform", PlatformName},
                             {"ad_source", info.networkName},
                             {"ad_format", info.placement},
                             {"ad_unit_name", info.adUnitId}});
}

}  // namespace kit
