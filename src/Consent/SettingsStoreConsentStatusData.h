#pragma once
// Consent statuses in the key-value settings store: one int per single type under
// "consent_status_" + the type's name (0 Unknown, 1 Granted, 2 Denied). An absent key or any
// other number reads Unknown. Ready at once; every write is durable when it returns, so saving
// has nothing left to do.

#include <string>

#include "Consent/IConsentStatusData.h"

namespace Orvane {

class SettingsStoreConsentStatusData final : public IConsentStatusData {
  public:
    static constexpr const char* TypeName = "Orvane.Consent.SettingsStoreConsentStatusData";
    static constexpr const char* KeyPrefix = "consent_status_";

    [[nodiscard]] static std::string StatusKey(ConsentType singleType);
    // The stored status; Unknown when absent or not 1 or 2.
    [[nodiscard]] static ConsentStatus ReadStoredStatus(ConsentType singleType);

    ff::Task<bool> WaitForInitialization() override { return ff::Task<bool>::FromResult(true); }
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    ff::Task<bool> SaveConsentStatuses() override { return ff::Task<bool>::FromResult(true); }
};

}  // namespace Orvane
