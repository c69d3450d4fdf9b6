#pragma once
// A consent service that answers from the settings store, to stand in until the consent
// service with its views is built. Each single type's status is the int under
// "consent_status_" + type name (0 Unknown, 1 Granted, 2 Denied); an absent key reads Granted,
// so that a build without consent views still collects analytics. Statuses set through the
// service are written at once and raise ConsentStatusChanged for each type that changed.
// Asking shows nothing: it finishes with the stored states.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Consent/IConsentService.h"
#include "Core/CoreService.h"

namespace Orvane {

class SettingsConsentService final : public CoreService, public IConsentService {
  public:
    static constexpr const char* KeyPrefix = "consent_status_";
    static constexpr ConsentStatus DefaultStatus = ConsentStatus::Granted;

    SettingsConsentService();

    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override;
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    ff::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override;
    ff::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    [[nodiscard]] static std::string StatusKey(ConsentType singleType);

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    struct Listeners;
    ConsentStatus ReadStatus(ConsentType singleType) const;
    void RaiseChanged(ConsentType type, ConsentStatus status);

    std::shared_ptr<Listeners> listeners_;
};

}  // namespace Orvane
