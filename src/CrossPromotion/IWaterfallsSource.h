#pragma once
// Delivers, per ad unit, the ordered list of house ads, by calling SetWaterfallsData on the
// unit's controller (on the main thread).

#include <functional>
#include <string>

#include "CrossPromotion/CrossPromoTypes.h"
#include "Platform/Engine/Task.h"

namespace Orvane::CrossPromotion {

class IAdUnitController;

class IWaterfallsSource {
  public:
    using ControllerLookup = std::function<IAdUnitController*(AdUnit)>;
    virtual ~IWaterfallsSource() = default;
    virtual void Initialize(ControllerLookup getAdController) = 0;
    virtual void Deinitialize() = 0;
    // Completes with an empty signature on this platform.
    virtual ff::Task<std::string> GetSkAdNetworkSignatureAsync(const std::string& promotedAppId,
                                                               AdUnit unit,
                                                               const std::string& fidelityType) = 0;
};

}  // namespace Orvane::CrossPromotion
