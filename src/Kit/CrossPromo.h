#pragma once
// The house ads the mechanisms consult. By default they come from the framework's
// cross-promotion service; with no such service running every request answers none, and
// each mechanism falls to the mediated ad at once. Tests install a source of their own.
// Main thread only.

#include <functional>
#include <memory>

#include "Platform/Engine/Event.h"

namespace kit {

enum class AdUnit { Interstitial, Rewarded, Banner };

class ICrossPromoAd {
  public:
    virtual ~ICrossPromoAd() = default;
    ff::Event<> Shown, Hidden, ShowFailed, Clicked;
    virtual void Show() = 0;
    virtual void Hide() {}
    virtual void Destroy() = 0;
    virtual bool GrantReward() const { return false; }  // rewarded ads: earned
    // Retired by the service (a newer queue replaced it): it can never show again.
    virtual bool IsRetired() const { return false; }
};

class CrossPromoAds {
  public:
    using Source = std::function<std::shared_ptr<ICrossPromoAd>(AdUnit)>;
    static void SetSource(Source source);  // empty: back to the cross-promotion service
    // A ready ad of that unit, or null.
    static std::shared_ptr<ICrossPromoAd> GetAd(AdUnit unit);
};

}  // namespace kit
