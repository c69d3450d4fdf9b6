#pragma once
// Which house ads may be shown: an ad for an app that is already installed is not.

#include <functional>
#include <string>

#include "CrossPromotion/CrossPromoTypes.h"

namespace Orvane::CrossPromotion {

class IAdFilter {
  public:
    virtual ~IAdFilter() = default;
    virtual void Initialize() {}
    virtual void Deinitialize() {}
    [[nodiscard]] virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

// Asks the device whether the promoted package can be launched (it is installed).
class LocalAdFilter final : public IAdFilter {
  public:
    using InstalledQuery = std::function<bool(const std::string& packageName)>;

    // Without a query the device's package manager is asked.
    explicit LocalAdFilter(InstalledQuery query = {});
    [[nodiscard]] bool CanShowAd(const AdFilterArgs& args) override;

  private:
    InstalledQuery query_;
};

// For the development host, where nothing is installed.
class AllowAllAdFilter final : public IAdFilter {
  public:
    [[nodiscard]] bool CanShowAd(const AdFilterArgs&) override { return true; }
};

}  // namespace Orvane::CrossPromotion
