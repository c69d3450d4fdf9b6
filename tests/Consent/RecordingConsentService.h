#pragma once
// A consent service for tests of its users: statuses in the settings store under the real
// keys (absent = Unknown), SetConsentStatus raises ConsentStatusChanged for every type whose
// status changed (as an answer of the player would), and asks are recorded and answered with
// the stored states.

#include <vector>

#include "Consent/ConsentListeners.h"
#include "Consent/IConsentService.h"
#include "Consent/SettingsStoreConsentStatusData.h"
#include "Core/CoreService.h"

namespace Orvane::test {

class RecordingConsentService final : public CoreService, public IConsentService {
  public:
    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override {
        return changed_.Subscribe(std::move(listener));
    }
    ConsentStatus GetConsentStatus(ConsentType consentType) override {
        return IsSingleConsentType(consentType)
                   ? SettingsStoreConsentStatusData::ReadStoredStatus(consentType)
                   : ConsentStatus::Unknown;
    }
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override {
        for (ConsentType single : SingleConsentTypes) {
            if (!Contains(consentType, single)) continue;
            ConsentStatus old = GetConsentStatus(single);
            store_.SetConsentStatus(single, consentStatus);
            if (old != consentStatus) changed_.Invoke(single, consentStatus);
        }
    }
    ff::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override {
        asked.push_back(consentType);
        std::vector<ConsentState> states;
        for (ConsentType single : SingleConsentTypes)
            if (Contains(consentType, single)) states.push_back({single, GetConsentStatus(single)});
        return ff::Task<ConsentViewResult>::FromResult(ConsentViewResult(std::move(states)));
    }
    ff::Task<ConsentViewResult> OpenConsentManagementAsync() override {
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Configuration consent view is not configured.")));
    }

    std::vector<ConsentType> asked;

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    SettingsStoreConsentStatusData store_;
    ConsentListeners<ConsentType, ConsentStatus> changed_;
};

}  // namespace Orvane::test
