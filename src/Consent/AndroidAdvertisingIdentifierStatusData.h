#pragma once
// The advertising-identifier consent as the device says it: limit ad tracking on = Denied,
// off = Granted. The answer is cached in the settings store under
// "consent_status_AdvertisingIdentifier".
//
// Each request registers a listener of its own with the advertisements bridge, so an answer
// can never reach another request's listener. Answers arrive on the Java thread and are handed
// to the main thread before anything is read or stored. An answer with an error, a missing
// bridge, or no answer within RequestTimeoutSeconds of engine time, reads Denied until the
// device answers properly, and is not stored: the next run asks the device again.

#include <cstdint>
#include <optional>

#include "Consent/ConsentListeners.h"
#include "Consent/IConsentStatusData.h"

namespace Orvane {

class AndroidAdvertisingIdentifierStatusData final
    : public IAdvertisingIdentifierStatusData,
      public std::enable_shared_from_this<AndroidAdvertisingIdentifierStatusData> {
  public:
    static constexpr const char* TypeName = "Orvane.Consent.AndroidAdvertisingIdentifierStatusData";
    static constexpr double RequestTimeoutSeconds = 10.0;

    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override;
    ff::Task<bool> WaitForInitialization() override;
    ConsentStatus GetConsentStatus() override;
    void SetConsentStatus(ConsentStatus consentStatus) override;

  private:
    class Listener;
    ff::Task<bool> SendRequest();  // the wait of the new request
    // Main thread. `requestId` tells a late answer from the current one.
    void OnAnswer(uint64_t requestId, const std::string& errorMessage, bool limitTracking);
    void Finish(uint64_t requestId, ConsentStatus status, bool store);

    ConsentListeners<ConsentStatus> changed_;
    uint64_t requestId_ = 0;  // of the request under way; 0 = none
    uint64_t lastRequestId_ = 0;
    std::optional<ff::TaskSource<bool>> pending_;  // the wait of the request under way
    std::optional<ConsentStatus> sessionStatus_;   // Denied after a failed request, not stored
};

}  // namespace Orvane
