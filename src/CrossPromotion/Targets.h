#pragma once
// Where impressions and clicks of shown house ads go. The service offers each event to its
// targets in descending priority until one answers true.

#include <memory>

#include "CrossPromotion/CrossPromoTypes.h"
#include "Platform/Engine/Task.h"

namespace Orvane::CrossPromotion {

class IImpressionTarget {
  public:
    virtual ~IImpressionTarget() = default;
    [[nodiscard]] virtual int Priority() const = 0;
    virtual void Initialize() {}
    virtual void Deinitialize() {}
    // true = handled; the chain stops.
    virtual ff::Task<bool> ExecuteImpression(AdUnit unit, const DisplayedAdInfo& info) = 0;
};

class IClickTarget {
  public:
    virtual ~IClickTarget() = default;
    [[nodiscard]] virtual int Priority() const = 0;
    virtual void Initialize() {}
    virtual void Deinitialize() {}
    virtual ff::Task<bool> ExecuteClick(AdUnit unit, const DisplayedAdInfo& info) = 0;
};

// Calls the ad's impression tracking link (3 attempts); ads without one are passed on.
class DefaultImpressionTarget final : public IImpressionTarget {
  public:
    [[nodiscard]] int Priority() const override { return 0; }
    ff::Task<bool> ExecuteImpression(AdUnit unit, const DisplayedAdInfo& info) override;
};

// Follows the click tracking link by hand (no redirects) and opens where it leads; a store web
// page opens in the store app instead.
class RedirectAndOpenStoreClickTarget final : public IClickTarget {
  public:
    [[nodiscard]] int Priority() const override { return 80; }
    ff::Task<bool> ExecuteClick(AdUnit unit, const DisplayedAdInfo& info) override;

    // "https://<store host>/store/apps/details?id=x" -> "market://details?id=x"; other
    // addresses unchanged. The host must match exactly.
    [[nodiscard]] static std::string StoreAppLink(const std::string& destination);
};

// Opens the click link (or, with one, the alternative link while the tracking link is called).
class DefaultClickTarget final : public IClickTarget {
  public:
    [[nodiscard]] int Priority() const override { return -1000; }
    ff::Task<bool> ExecuteClick(AdUnit unit, const DisplayedAdInfo& info) override;
};

inline constexpr const char* kStoreWebHost = "play.google.com";

}  // namespace Orvane::CrossPromotion
