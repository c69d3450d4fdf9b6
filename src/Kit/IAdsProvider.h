#pragma once
// The ads provider as the facade and the ad mechanisms see it. Events are raised on the main
// thread. Main thread only.

#include <string>

#include "Platform/Engine/Event.h"

namespace kit {

class IAdsProvider {
  public:
    virtual ~IAdsProvider() = default;

    ff::Event<> AdFailEvent;   // an interstitial failed to display
    ff::Event<> EndOfAdEvent;  // an interstitial was closed
    ff::Event<> InterstitialCachedSuccessfulEvent;
    ff::Event<> InterstitialCachedFailEvent;
    ff::Event<const std::string&> InterstitialDisplayEvent;  // placement
    ff::Event<> InterstitialClickedEvent;
    ff::Event<> GetInterstitialRequestEvent;
    ff::Event<> VideoCachedSuccessfulEvent;
    ff::Event<> VideoCachedFailEvent;
    ff::Event<const std::string&> VideoDisplayEvent;  // placement
    ff::Event<> VideoSuccessEvent;                    // closed with the reward granted
    ff::Event<const std::string&> VideoFailEvent;     // placement
    ff::Event<> VideoCaneceledEvent;                  // closed without reward
    ff::Event<> VideoClickEvent;
    ff::Event<> GetVideoRequestEvent;
    ff::Event<> BannerShowEvent;
    ff::Event<> BannerHideEvent;
    ff::Event<> BannerIsNotShownEvent;
    ff::Event<const std::string&> ClickOnBannerEvent;  // ad unit id

    virtual void Initialize(bool autoInterstitialCaching) = 0;
    // Applied at Initialize, and at once when the provider is already up.
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    [[nodiscard]] virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    [[nodiscard]] virtual bool IsVideoAvailable(const std::string& placement) = 0;
    [[nodiscard]] virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// The kinds of ad, named as analytics names them.
enum class AdType { Interstitial, Rewarded, Banner };
const char* AdTypeName(AdType type);

}  // namespace kit
