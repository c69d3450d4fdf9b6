#pragma once
// The consent view that shows the platform's privacy-policy and terms-of-service popup. Its
// close is acceptance of every type it was asked about.
//
// One popup at a time in the whole program (views are made per ask, so a guard per view
// would never fire): a second Show while one is up fails at once. If the popup cannot be
// shown, the pending close is cleared and Show fails, so a later ask can try again.

#include "Consent/IConsentView.h"

namespace Orvane {

class PrivacyPolicyView final : public IConsentView {
  public:
    static constexpr const char* TypeName = "Orvane.PrivacyPolicySystemPopup.PrivacyPolicyView";
    static constexpr const char* ProxyObjectName = "core_default_pp_tos_view";
    static constexpr ConsentType Supported = ConsentType::PrivacyPolicy | ConsentType::Analytics |
                                             ConsentType::Profiling | ConsentType::Over16YearsOld;

    ConsentType SupportedConsentTypes() const override { return Supported; }
    // Main thread; finishes once the player accepted (continuations on the main thread).
    ff::Task<ConsentViewResult> Show(std::vector<ConsentState> consentsStates) override;

    [[nodiscard]] static bool IsShowing();
};

// The advertising-identifier consent has no screen: its status comes from the device.
class AdvertisingIdentifierConsentView final : public IConsentView {
  public:
    static constexpr const char* TypeName =
        "Orvane.PrivacyPolicySystemPopup.AdvertisingIdentifierConsentView";
    ConsentType SupportedConsentTypes() const override {
        return ConsentType::AdvertisingIdentifier;
    }
    ff::Task<ConsentViewResult> Show(std::vector<ConsentState> consentsStates) override {
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::move(consentsStates)));
    }
};

namespace PrivacyPolicySystemPopup {
// Registers both views with the type registry; safe to call again.
void RegisterTypes();
}  // namespace PrivacyPolicySystemPopup

}  // namespace Orvane
