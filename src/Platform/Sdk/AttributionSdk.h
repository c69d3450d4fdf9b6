#pragma once
// The install-attribution SDK and the social SDK behind interfaces.
//
// Calls: main thread. Callbacks: on a thread of the SDK's own, as the real SDKs do.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ff::sdk {

struct AttributionListener {
    std::function<void(const std::string& conversionJson)> conversionDataSuccess;
    std::function<void(const std::string& error)> conversionDataFailure;
};

class IAttributionSdk {
  public:
    virtual ~IAttributionSdk() = default;
    virtual void Initialize(const std::string& devKey, const std::string& appId,
                            AttributionListener listener) = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    virtual void Start() = 0;  // the conversion answer follows
    virtual void StartAdRevenue() = 0;
    virtual void SetAdditionalData(const std::map<std::string, std::string>& data) = 0;
    [[nodiscard]] virtual std::string AttributionId() const = 0;
    virtual void LogAdRevenue(const std::string& networkName, const std::string& platform,
                              double revenue, const std::string& currency,
                              const std::map<std::string, std::string>& parameters) = 0;
};

class ISocialSdk {
  public:
    virtual ~ISocialSdk() = default;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    // `done` runs on the SDK's thread once it is up.
    virtual void Initialize(const std::string& appId, const std::string& locale,
                            std::function<void()> done) = 0;
    virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void LogPurchase(double amount, const std::string& currency,
                             const std::map<std::string, std::string>& parameters) = 0;
};

}  // namespace ff::sdk
