#pragma once
// The ad mediation SDK behind an interface: one rewarded, one interstitial and one banner ad
// unit, loaded and shown by id, with the SDK's callbacks.
//
// Calls: main thread. Callbacks: like the real SDK, on a thread of the SDK's own, so a
// listener hands them to the main thread itself. A rewarded view may report its reward
// before or after its hidden callback.

#include <functional>
#include <memory>
#include <string>

namespace ff::sdk {

struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    std::string creativeId;
    double revenue = 0;  // US dollars
};

// Every callback may be empty. They run on the SDK's thread.
struct MediationListener {
    std::function<void()> sdkInitialized;
    std::function<void(const std::string& adUnitId)> rewardedLoaded;
    std::function<void(const std::string& adUnitId, int errorCode)> rewardedLoadFailed;
    std::function<void(const AdInfo&, int errorCode)> rewardedDisplayFailed;
    std::function<void(const AdInfo&)> rewardedDisplayed, rewardedClicked, rewardedHidden,
        rewardedRewarded;
    std::function<void(const std::string& adUnitId)> interstitialLoaded;
    std::function<void(const std::string& adUnitId, int errorCode)> interstitialLoadFailed;
    std::function<void(const AdInfo&, int errorCode)> interstitialDisplayFailed;
    std::function<void(const AdInfo&)> interstitialDisplayed, interstitialClicked,
        interstitialHidden;
    std::function<void(const AdInfo&)> bannerClicked;
    std::function<void(const std::string& adUnitId, int errorCode)> bannerLoadFailed;
    std::function<void(const AdInfo&)> revenuePaid;  // any format
};

class IMediationSdk {
  public:
    virtual ~IMediationSdk() = default;
    virtual void SetListener(MediationListener listener) = 0;  // before Initialize

    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void Initialize() = 0;  // answers with sdkInitialized
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    // The social network's adapter inside the mediation SDK; empty = no restriction.
    virtual void SetSocialDataProcessingOptions(const std::vector<std::string>& options) = 0;

    virtual void LoadRewarded(const std::string& adUnitId) = 0;
    [[nodiscard]] virtual bool IsRewardedReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewarded(const std::string& adUnitId, const std::string& placement) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    [[nodiscard]] virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;

    virtual void CreateBottomBanner(const std::string& adUnitId) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    [[nodiscard]] virtual std::string Version() const = 0;
};

}  // namespace ff::sdk
