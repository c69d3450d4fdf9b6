#pragma once
// Routes statuses to their store: AdvertisingIdentifier to the device's identifier store,
// every other type to the configured status store. A missing store reads Unknown and keeps
// nothing. Main thread only, except for subscribing.

#include <memory>
#include <string>

#include "Consent/ConsentListeners.h"
#include "Consent/IConsentStatusData.h"

namespace Orvane {

class ConsentStatusController {
  public:
    // Makes the store named `consentStatusDataTypeName` and the identifier store of the running
    // platform; logs what cannot be made.
    explicit ConsentStatusController(const std::string& consentStatusDataTypeName);
    // For tests: the given stores (either may be null).
    ConsentStatusController(std::shared_ptr<IConsentStatusData> statusData,
                            std::shared_ptr<IAdvertisingIdentifierStatusData> identifierData);

    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType singleType);
    void SetConsentStatus(ConsentType singleType, ConsentStatus status);
    // The identifier store first, then the status store; finishes on the main thread.
    ff::Task<bool> WaitForInitialization();
    ff::Task<bool> SaveConsentStatuses();

    // (AdvertisingIdentifier, status) when the device's answer changes; main thread.
    ConsentListeners<ConsentType, ConsentStatus>& ConsentStatusChanged() { return changed_; }

    std::shared_ptr<IConsentStatusData> consentStatusData;
    std::shared_ptr<IAdvertisingIdentifierStatusData> advertisingIdentifierStatusData;

  private:
    void ForwardIdentifierChanges();

    ConsentListeners<ConsentType, ConsentStatus> changed_;
    ff::Connection identifierChanged_;
};

}  // namespace Orvane
