#pragma once
// The ad mechanisms under the facade: which source serves an interstitial or a rewarded
// video (mediation or a house ad), and the rotating bottom banner. Components of the facade's
// object tree; every event is raised on the main thread. Main thread only.
//
// Sections: 1. InterstitialMechanism  2. RewardedMechanism  3. BannerMechanism

#include <memory>
#include <string>
#include <vector>

#include "Kit/AdsProviderHandle.h"
#include "Kit/CrossPromo.h"
#include "Kit/HouseAdRotation.h"
#include "Kit/IAdsProvider.h"
#include "Kit/RemoteSwitches.h"
#include "Platform/Engine/Engine.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// 1. InterstitialMechanism: every N-th interstitial is a house ad, which also stands in when
// mediation has nothing ready (HouseAdRotation); a used house ad is replaced when next needed.

class InterstitialMechanism final : public ff::Component {
  public:
    ff::Event<> InterstitialCloseEvent;
    ff::Event<const std::string&> InterstitialDisplayEvent;
    ff::Event<> InterstitialClickEvent;
    ff::Event<> InterstitialFailEvent;

    void Initialize();
    void SetAdsProvider(AdsProviderHandle provider);  // the first one only
    bool IsInterstitialReady(const std::string& placement);
    void ShowInterstitial(const std::string& placement);
    int interval() const { return houseAds_.interval(); }

  private:
    void OnHouseAdShown();
    void OnHouseAdEnded(bool closed);
    void FailNextFrame(std::string reason);

    HouseAdRotation houseAds_{AdUnit::Interstitial};
    std::string lastPlacement_;
    bool showBannerAgain_ = false;
    AdsProviderHandle adsProvider_;  // a sibling object's component
    std::vector<ff::Connection> connections_;
};

// ---------------------------------------------------------------------------------------------
// 2. RewardedMechanism: the same rotation for rewarded videos; the replacement house ad loads
// as soon as the old one is released.

class RewardedMechanism : public ff::Component {
  public:
    ff::Event<> VideoCachedSuccessfulEvent;
    ff::Event<const std::string&> VideoDisplayEvent;
    ff::Event<> VideoSuccessEvent;
    ff::Event<const std::string&> VideoFailEvent;
    ff::Event<> VideoCanceledEvent;
    ff::Event<> VideoClickEvent;

    void Initialize();
    void SetAdsProvider(AdsProviderHandle provider);  // the first one only
    bool IsRewardedReady(const std::string& placement);
    bool IsRewardedShowed() const { return adsProvider_ && adsProvider_->IsVideoShowed(); }
    void ShowRewarded(const std::string& placement);

  protected:
    virtual void OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Invoke(); }
    virtual void OnVideoDisplayEvent(const std::string& p) { VideoDisplayEvent.Invoke(p); }
    virtual void OnVideoSuccessEvent() { VideoSuccessEvent.Invoke(); }
    virtual void OnVideoFailEvent(const std::string& p) { VideoFailEvent.Invoke(p); }
    virtual void OnVideoCanceledEvent() { VideoCanceledEvent.Invoke(); }
    virtual void OnVideoClickEvent() { VideoClickEvent.Invoke(); }

  private:
    void OnHouseAdEnded(bool closed);
    void FailNextFrame(std::string reason);

    HouseAdRotation houseAds_{AdUnit::Rewarded};
    std::string lastPlacement_;
    AdsProviderHandle adsProvider_;
    std::vector<ff::Connection> connections_;
};

// ---------------------------------------------------------------------------------------------
// 3. BannerMechanism: one bottom banner while the game wants one, alternating mediation and
// house banners on a refresh timer, stepping aside for full-screen ads.

class BannerMechanism final : public ff::Component {
  public:
    static constexpr float DefaultRefreshSeconds = switches::BannerRefreshTime.fallback;
    static BannerMechanism* Instance();
    static bool BannerOnScreen();

    ff::Event<> BannerShown;  // a house banner is displayed

    IAdsProvider* AdsProvider() const { return adsProvider_.Get(); }
    void SetAdsProvider(AdsProviderHandle provider);
    void ShowBanner();
    void HideBanner(bool userAction);
    void FullscreenAdShowed();
    bool bannerShouldBeShowed() const { return bannerShouldBeShowed_; }
    float refreshTimer() const { return refreshTimer_; }
    int interval() const { return interval_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void AfterFullscreenAd();
    bool ShowHouseBanner();
    void ReadRefreshTime();
    void ReadInterval();

    bool bannerOnScreen_ = false;
    bool bannerShouldBeShowed_ = false;
    int count_ = 0;
    int interval_ = 0;
    double timer_ = 0;
    float refreshTimer_ = DefaultRefreshSeconds;
    bool timerRunning_ = false;
    double quilloBannerTime_ = 0;
    bool quilloOnScreen_ = false;
    bool interstitialOnScreen_ = false;
    bool bannerQueued_ = false;
    AdsProviderHandle adsProvider_;
    std::shared_ptr<ICrossPromoAd> currentlyDisplayedCrossPromoBanner_;
    ff::Connection crossPromoShown_;
    std::vector<ff::Connection> connections_;
};

}  // namespace kit
