#pragma once
// Where consent statuses are kept: one store for the asked types, and the device's own store
// for the advertising identifier (which mirrors the limit-ad-tracking switch).

#include <functional>

#include "Consent/ConsentTypes.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Task.h"

namespace Orvane {

class IConsentStatusData {
  public:
    virtual ~IConsentStatusData() = default;
    // Finishes once the store can be read (true) or never will be (false).
    virtual ff::Task<bool> WaitForInitialization() = 0;
    // For one single type; Unknown when nothing is stored.
    [[nodiscard]] virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
    virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;
    // Finishes with whether the statuses were saved.
    virtual ff::Task<bool> SaveConsentStatuses() = 0;
};

class IAdvertisingIdentifierStatusData {
  public:
    using StatusChangedListener = std::function<void(ConsentStatus status)>;
    virtual ~IAdvertisingIdentifierStatusData() = default;

    // Raised on the main thread when the status seen through GetConsentStatus changes.
    [[nodiscard]] virtual ff::Connection SubscribeConsentStatusChanged(
        StatusChangedListener listener) = 0;
    // Asks the device again (unless a request is under way) and finishes, on the main thread,
    // once it answered, failed or timed out. Main thread only.
    virtual ff::Task<bool> WaitForInitialization() = 0;
    [[nodiscard]] virtual ConsentStatus GetConsentStatus() = 0;
    virtual void SetConsentStatus(ConsentStatus consentStatus) = 0;
};

}  // namespace Orvane
