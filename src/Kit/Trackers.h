#pragma once
// What the kit reports about ads and installs: the analytics tracker (displays, fills,
// failures, phone-or-tablet), the lifetime ad revenue and its thresholds, and the install
// attribution answer. Components of the facade's object tree. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Kit/IAdsProvider.h"
#include "Platform/Engine/Engine.h"

namespace kit {

using ConversionData = std::map<std::string, std::string>;

class AnalyticsTracker final : public ff::Component {
  public:
    void TrackDisplay(AdType adType, const std::string& placement);
    void TrackFill(AdType adType);
    void TrackAdFail(AdType adType, const std::string& placement);
    void TrackNoTablet();
};

class AdImpressionTracker final : public ff::Component {
  public:
    static constexpr const char* RevenueKey = "VK_LIFETIME_REVENUE";
    void GetLifetimeRevenue();  // loads the stored value
    // Not-a-number, infinite and negative revenue is left out: the stored total never
    // recovers from one.
    void IncreaseLifetimeRevenue(std::optional<double> revenue);
    double lifetimeRevenue() const { return lifetimeRevenue_; }

  private:
    double lifetimeRevenue_ = 0;
    size_t actualFloor_ = 0;
};

// Starts the attribution SDK and reports its answer, at the latest after a time-out.
class AttributionProvider final : public ff::Component {
  public:
    static constexpr float TimeoutSeconds = 10;
    static constexpr const char* AdSourceKey = "VELKIT_ad_source";

    void Initialize(const std::string& appId, const std::string& devKey);
    bool HasConversionData() const { return hasConversionData_; }
    const std::optional<ConversionData>& GetConversionData() const { return conversionData_; }
    ff::Event<> ReceivedConversionData;

    // The SDK's answers, on the main thread.
    void OnConversionDataSuccess(const std::string& json);
    void OnConversionDataFail(const std::string& error);

  private:
    void SendAdditionalData();
    bool hasConversionData_ = false;
    std::optional<ConversionData> conversionData_;
    ff::Connection coreUp_;
};

}  // namespace kit
