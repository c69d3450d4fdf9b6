#pragma once
// The house-ad (cross-promotion) service: one rotating queue of the publisher's own ads per
// placement of each ad unit, creatives fetched ahead of display, ads for installed apps left
// out, and impressions and clicks of shown ads sent to their targets.
//
//   auto service = Core::GetService<CrossPromoService>();
//   if (auto ad = service->GetAd<Interstitial>()) { ad->Shown.AddListener(...); ad->Show(); }
//
// The kit asks IsAdAvailable / GetAd per unit and placement before falling back to mediation.
// Main thread, except where a header says otherwise.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Core/CoreService.h"
#include "CrossPromotion/AdFilter.h"
#include "CrossPromotion/AssetsDownloadManager.h"
#include "CrossPromotion/IWaterfallsSource.h"
#include "CrossPromotion/Targets.h"
#include "CrossPromotion/WebViewAdControllers.h"

namespace Orvane::CrossPromotion {

class CrossPromoService final : public CoreService {
  public:
    // Without arguments: the device's installed-app filter and the core's assets service.
    explicit CrossPromoService(std::shared_ptr<IAdFilter> filter = {},
                               AssetsDownloadManager::ServiceLookup assets = {});

    [[nodiscard]] std::shared_ptr<IAd> GetAd(AdUnit unit);
    [[nodiscard]] std::shared_ptr<IAd> GetAd(AdUnit unit, const std::string& placement);
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetAd() {
        return std::dynamic_pointer_cast<T>(GetAd(UnitOf<T>()));
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetAd(const std::string& placement) {
        return std::dynamic_pointer_cast<T>(GetAd(UnitOf<T>(), placement));
    }

    [[nodiscard]] bool IsAdAvailable(AdUnit unit);
    [[nodiscard]] bool IsAdAvailable(AdUnit unit, const std::string& placement);
    template <class T>
    [[nodiscard]] bool IsAdAvailable() {
        return IsAdAvailable(UnitOf<T>());
    }

    // std::out_of_range outside the four units.
    [[nodiscard]] IAdUnitController& GetAdUnitController(AdUnit unit);
    [[nodiscard]] const AdUnitConfiguration& GetAdUnitConfiguration(AdUnit unit) const;
    [[nodiscard]] bool CanShowAd(const AdFilterArgs& args);

    // Moves the placement's queue on and reports to the first impression target that takes it.
    void ExecuteImpression(AdUnit unit, const DisplayedAdInfo& info);
    // Completes (true) when a click target handled the click, false when all declined.
    ff::Task<bool> ExecuteClickAsync(AdUnit unit, const DisplayedAdInfo& info);

    [[nodiscard]] IWaterfallsSource* WaterfallsSource() const { return source_.get(); }
    [[nodiscard]] AssetsDownloadManager& DownloadManager() { return *downloads_; }
    [[nodiscard]] const CrossPromoConfigNode& Config() const { return config_; }

    // std::invalid_argument "Unsupported ad type: <name>" for other classes.
    template <class T>
    static AdUnit UnitOf() {
        if constexpr (std::is_same_v<T, Banner>)
            return AdUnit::Banner;
        else if constexpr (std::is_same_v<T, EmbeddedSquare>)
            return AdUnit::EmbeddedSquare;
        else if constexpr (std::is_same_v<T, Interstitial>)
            return AdUnit::Interstitial;
        else if constexpr (std::is_same_v<T, Rewarded>)
            return AdUnit::Rewarded;
        else
            throw std::invalid_argument(std::string("Unsupported ad type: ") + typeid(T).name());
    }

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    AdUnitControllerBase* Controller(AdUnit unit);
    void OfferImpression(std::shared_ptr<std::vector<std::shared_ptr<IImpressionTarget>>> targets,
                         size_t index, AdUnit unit, DisplayedAdInfo info);
    void OfferClick(std::shared_ptr<std::vector<std::shared_ptr<IClickTarget>>> targets,
                    size_t index, AdUnit unit, DisplayedAdInfo info, ff::TaskSource<bool> done);

    CrossPromoConfigNode config_;
    std::shared_ptr<IAdFilter> filter_;
    std::shared_ptr<AssetsDownloadManager> downloads_;
    std::shared_ptr<IWaterfallsSource> source_;
    EmbeddedSquareController embeddedSquare_;
    BannerController banner_;
    InterstitialController interstitial_;
    RewardedController rewarded_;
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
    std::vector<std::shared_ptr<IClickTarget>> clickTargets_;
    bool ready_ = false;
};

// Registers the built-in impression and click targets and the filters with the type registry;
// once, at start-up, before the core starts.
void RegisterCrossPromotionTypes();

}  // namespace Orvane::CrossPromotion
