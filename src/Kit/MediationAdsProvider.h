#pragma once
// The one ads provider: talks to the ad mediation SDK (Platform/Sdk), keeps one ad in flight
// per format, reloads after failures with a capped back-off, turns the SDK's callbacks (from
// the SDK's own thread) into IAdsProvider events on the main thread, and reports every paid
// impression. A component under the facade's object.

#include <memory>
#include <string>

#include "Kit/IAdsProvider.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/MediationSdk.h"

namespace kit {

class AdImpressionTracker;

class MediationAdsProvider final : public ff::Component, public IAdsProvider {
  public:
    // Reload delays grow as 2^(failures/2) seconds, up to this.
    static constexpr float MaxRetryDelaySeconds = 64;
    static constexpr float RewardDecisionSeconds = 0.5f;  // after hidden, for a late reward
    static constexpr const char* PlatformName = "test_mediation";

    static float RetryDelaySeconds(float attempt);

    void Initialize(bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override { return isVideoShowed_; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    // SDK callbacks, on the main thread.
    void OnImpression(const ff::sdk::AdInfo& info);

  private:
    bool SdkUp() const;
    void OnSdkInitialized();
    void LoadVideo();
    void CacheInterstitial();
    void OnVideoHidden();
    void ChangeConsent(bool consent);
    void Wire();

    std::shared_ptr<ff::sdk::IMediationSdk> sdk_;
    std::string videoId_, interstitialId_, bannerId_;
    bool consent_ = false;
    bool initialized_ = false;  // Initialize ran (consent changes go to the SDK from then on)
    bool autoInterstitialCaching_ = true;
    bool isVideoShowed_ = false;
    bool wasRewarded_ = false;
    bool outcomePending_ = false;  // the current rewarded show has not reported its outcome
    std::string lastVideoPlacement_, lastInterstitialPlacement_;
    float retryAttempt_ = 0, retryInterstitialAttempt_ = 0;
    bool isBannerCreated_ = false;
    bool bannerWanted_ = false;  // shown last, not hidden since
    ff::Handle<AdImpressionTracker> impressionTracker_;
};

}  // namespace kit
