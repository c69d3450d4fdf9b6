/*
 * Hands house ads to the ad mechanisms, from an installed source if there is one and otherwise
 * from the running cross-promotion service. A request to the service maps the kit's ad unit to the
 * service's own, then wraps the ad it gets in an adapter that raises the ad's four events again
 * and turns a refused show into an ordinary failure. The source is one process-wide value
 * consulted at each request, so replacing it affects later requests but not ads already handed
 * out.
 */
#include "Kit/CrossPromo.h"

#include <stdexcept>

#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/WebViewAds.h"
#include "Logger/Log.h"

namespace kit {
namespace {

namespace cp = Orvane::CrossPromotion;

// A house ad of the cross-promotion service, as the mechanisms hold it.
class ServiceAd final : public ICrossPromoAd {
  public:
    explicit ServiceAd(std::shared_ptr<cp::IAd> ad) : ad_(std::move(ad)) {
        connections_.push_back(ad_->Shown.Subscribe([this] { Shown.Invoke(); }));
        connections_.push_back(ad_->Hidden.Subscribe([this] { Hidden.Invoke(); }));
        connections_.push_back(ad_->ShowFailed.Subscribe([this] { ShowFailed.Invoke(); }));
        connections_.push_back(ad_->Clicked.Subscribe([this] { Clicked.Invoke(); }));
    }
    void Show() override {
        try {
            ad_->Show();
        } catch (const std::logic_error& e) {
            // A retired ad: reported like any show that failed.
            Orvane::Log::Warning(std::string("Velkit :: house ad not shown: ") + e.what());
            // Set before the event is raised, so a listener that asks IsRetired() already gets
            // true; ShowHouseBanner asks as soon as Show() returns.
            retired_ = true;
            ShowFailed.Invoke();
        }
    }
    void Hide() override { ad_->Hide(); }
    void Destroy() override {
        connections_.clear();
        ad_->Destroy();
    }
    bool GrantReward() const override {
        // The cast gives null for an ad that is not a cp::Rewarded, so such an ad answers false.
        auto rewarded = std::dynamic_pointer_cast<cp::Rewarded>(ad_);
        return rewarded && rewarded->GrantReward();
    }
    bool IsRetired() const override { return retired_; }

  private:
    std::shared_ptr<cp::IAd> ad_;
    std::vector<ff::Connection> connections_;
    bool retired_ = false;
};

cp::AdUnit ServiceUnit(AdUnit unit) {
    switch (unit) {
        case AdUnit::Interstitial:
            return cp::AdUnit::Interstitial;
        case AdUnit::Rewarded:
            return cp::AdUnit::Rewarded;
        case AdUnit::Banner:
            return cp::AdUnit::Banner;
    }
    return cp::AdUnit::Interstitial;
}

// The framework's cross-promotion service when it runs; none otherwise.
std::shared_ptr<ICrossPromoAd> FromService(AdUnit unit) {
    auto service = Orvane::Core::GetService<cp::CrossPromoService>();
    if (!service) return nullptr;
    auto ad = service->GetAd(ServiceUnit(unit));
    return ad ? std::make_shared<ServiceAd>(std::move(ad)) : nullptr;
}

CrossPromoAds::Source& TheSource() {
    // Local to the function, so it is built on first use, even when that use comes during static
    // initialisation.
    static CrossPromoAds::Source source;
    return source;
}

}  // namespace

void CrossPromoAds::SetSource(Source source) {
    TheSource() = std::move(source);
}

std::shared_ptr<ICrossPromoAd> CrossPromoAds::GetAd(AdUnit unit) {
    // An empty std::function tests false and leads to the service. An installed source has the
    // last word: its null is returned as it is, with no second try at the service.
    return TheSource() ? TheSource()(unit) : FromService(unit);
}

}  // namespace kit
