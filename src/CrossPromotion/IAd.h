#pragma once
// A house ad as callers (the kit's interstitial, rewarded and banner mechanisms) hold it.
// Show() asks the platform to display it; what happened comes back through the events, on
// the main thread for interstitials and banners.

#include "Platform/Engine/Event.h"

namespace Orvane::CrossPromotion {

class IAd {
  public:
    virtual ~IAd() = default;
    ff::Event<> Shown;
    ff::Event<> Hidden;
    ff::Event<> ShowFailed;
    ff::Event<> Clicked;

    // A retired ad throws std::logic_error with kDisposedMessage.
    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    // Reports the impression at most once per ad.
    virtual void Impress() = 0;
};

inline constexpr const char* kDisposedMessage =
    "This ad is disposed and should no longer be used. Request new ad through the service.";

}  // namespace Orvane::CrossPromotion
