#pragma once
// The controllers of the web-view ad units. Each hands out ads of its unit from the placement's
// next ready ad (host page and creative both downloaded), keeps them by identifier, and turns
// the platform's reports into their events. Interstitial and banner reports arrive as messages
// to named receivers on the main thread; rewarded reports come through a listener handed over
// with each show, on the platform's thread, and are handed to the main thread from there.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CrossPromotion/AdUnitController.h"
#include "CrossPromotion/EmbeddedSquare.h"
#include "CrossPromotion/WebViewAds.h"
#include "Platform/Android/JavaValue.h"

namespace Orvane::CrossPromotion {

template <class Ad>
class WebViewAdController : public AdUnitControllerBase {
  public:
    using AdUnitControllerBase::AdUnitControllerBase;

    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;

    [[nodiscard]] std::shared_ptr<Ad> Find(const std::string& identifier) const {
        std::lock_guard lock(adsMutex_);
        auto found = ads_.find(identifier);
        return found == ads_.end() ? nullptr : found->second;
    }
    [[nodiscard]] size_t KeptAdCount() const {
        std::lock_guard lock(adsMutex_);
        return ads_.size();
    }

  protected:
    void Forget(const std::string& identifier) {
        std::lock_guard lock(adsMutex_);
        ads_.erase(identifier);
        sources_.erase(identifier);
    }
    // The platform could not show the ad: its queued ad is passed over from now on.
    void ShowFailed(const std::string& identifier) {
        std::shared_ptr<AdData> source;
        {
            std::lock_guard lock(adsMutex_);
            auto found = sources_.find(identifier);
            if (found != sources_.end()) source = found->second.lock();
        }
        OnShowFailed(source);
    }

  private:
    mutable std::mutex adsMutex_;
    std::map<std::string, std::shared_ptr<Ad>> ads_;
    std::map<std::string, std::weak_ptr<AdData>> sources_;  // the queued ad each was made from
};

class InterstitialController final : public WebViewAdController<Interstitial> {
  public:
    InterstitialController() : WebViewAdController(AdUnit::Interstitial) {}
    void Initialize() override;
    void Deinitialize() override;

    void OnShown(const std::string& id, bool success);
    void OnClicked(const std::string& id);
    void OnHidden(const std::string& id);

    // The platform's event entry ("click", "hidden", "shown" with data "True"/"False").
    static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                              const std::string& data);
    [[nodiscard]] static InterstitialController* Live();
};

class RewardedController final : public WebViewAdController<Rewarded> {
  public:
    RewardedController() : WebViewAdController(AdUnit::Rewarded) {}
    void Initialize() override;
    void Deinitialize() override;

    void OnShown(const std::string& id, bool success);
    void OnClicked(const std::string& id);
    void OnHidden(const std::string& id, bool earned);

    static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                              const std::string& data);
    [[nodiscard]] static RewardedController* Live();
    // The listener handed to the platform with each rewarded show.
    [[nodiscard]] static ff::android::JavaProxyRef MakeListener();
};

struct BannerSize {
    int width = 0;
    int height = 0;
};

class BannerController final : public WebViewAdController<Banner> {
  public:
    BannerController() : WebViewAdController(AdUnit::Banner) {}
    void Initialize() override;
    void Deinitialize() override;

    void OnShown(const std::string& id, bool success);
    void OnClicked(const std::string& id);
    void OnOverridden(const std::string& id);
    void OnUnloaded(const std::string& id);

    static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                              const std::string& data);
    [[nodiscard]] static BannerController* Live();
    // 320 x 50 on this platform.
    [[nodiscard]] static BannerSize GetSupportedBannerSize();
};

class EmbeddedSquareController final : public AdUnitControllerBase {
  public:
    EmbeddedSquareController() : AdUnitControllerBase(AdUnit::EmbeddedSquare) {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

// "True"/"False" in any case; anything else is false.
[[nodiscard]] bool ParsePlatformBool(const std::string& text);

}  // namespace Orvane::CrossPromotion
