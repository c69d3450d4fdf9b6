#pragma once
// Test doubles for the consent service: views whose answers the test gives, and stores in
// memory that count their saves.

#include <map>
#include <vector>

#include "Consent/Consent.h"
#include "Consent/ConsentListeners.h"

namespace Orvane::test {

// Every Show of every scripted view, in order; the test finishes them.
struct ShownView {
    std::string view;
    std::vector<ConsentState> states;
    ff::TaskSource<ConsentViewResult> done;
};
inline std::vector<ShownView>& Shows() {
    static std::vector<ShownView> shows;
    return shows;
}

template <uint32_t Supported, const char* Name>
class ScriptedView final : public IConsentView {
  public:
    ConsentType SupportedConsentTypes() const override {
        return static_cast<ConsentType>(Supported);
    }
    ff::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        Shows().push_back({Name, std::move(states), {}});
        return Shows().back().done.GetTask();
    }
};

inline constexpr char kPolicyView[] = "Test.PolicyView";
inline constexpr char kIdentifierView[] = "Test.IdentifierView";
inline constexpr char kNarrowView[] = "Test.NarrowView";
using PolicyView = ScriptedView<7, kPolicyView>;  // PrivacyPolicy | Analytics | Profiling
using IdentifierView = ScriptedView<8, kIdentifierView>;
using NarrowView = ScriptedView<1, kNarrowView>;  // PrivacyPolicy only

class MemoryStatusData final : public IConsentStatusData {
  public:
    ff::Task<bool> WaitForInitialization() override { return ff::Task<bool>::FromResult(true); }
    ConsentStatus GetConsentStatus(ConsentType type) override {
        auto it = statuses.find(type);
        return it == statuses.end() ? ConsentStatus::Unknown : it->second;
    }
    void SetConsentStatus(ConsentType type, ConsentStatus status) override {
        statuses[type] = status;
    }
    ff::Task<bool> SaveConsentStatuses() override {
        ++saves;
        return ff::Task<bool>::FromResult(true);
    }
    std::map<ConsentType, ConsentStatus> statuses;
    int saves = 0;
};

// The device's identifier store; the test decides when its wait ends and what it reports.
class ScriptedIdentifierData final : public IAdvertisingIdentifierStatusData {
  public:
    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override {
        return changed.Subscribe(std::move(listener));
    }
    ff::Task<bool> WaitForInitialization() override {
        ++waits;
        return ready ? ff::Task<bool>::FromResult(true) : pending.GetTask();
    }
    ConsentStatus GetConsentStatus() override { return status; }
    void SetConsentStatus(ConsentStatus) override { ++ignoredSets; }
    void Answer(ConsentStatus newStatus) {
        status = newStatus;
        changed.Invoke(newStatus);
        pending.SetResult(true);
    }

    bool ready = true;
    ConsentStatus status = ConsentStatus::Unknown;
    int waits = 0, ignoredSets = 0;
    ff::TaskSource<bool> pending;
    ConsentListeners<ConsentStatus> changed;
};

}  // namespace Orvane::test
