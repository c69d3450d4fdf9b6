/*
 * Each test gets a fresh engine, with the consent and remote-configuration services registered
 * before the core is initialised. SetUp does not start the facade: a test installs SDKs and
 * presets settings as it needs, then calls Velkit::StartVelkit. After that GrantAll, Deliver and
 * Fail supply the answers start-up waits for, while RunSeconds and RunUntil move the frames on.
 * TearDown destroys the facade first, while the services and the engine still exist.
 */
#pragma once
// A headless engine with in-memory settings, the consent and remote-configuration services
// under the test's control, and the test SDKs with the test's knobs. Time moves only through
// Step/RunSeconds (fixed 1/60 s frames), so every answer comes on the same frame.

#include <gtest/gtest.h>

#include <memory>

#include "CloudBridges/IRemoteConfigService.h"
#include "Consent/RecordingConsentService.h"
#include "Core/Core.h"
#include "Kit/Velkit.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/TestSdks.h"
#include "Platform/Storage/Settings.h"

namespace kit::test {

// Counts as initialised from the start, so ready_ is never raised. A fetch request is only
// counted; an outcome comes when the test calls Deliver or Fail.
class FakeRemoteConfig final : public Orvane::CoreService, public Orvane::IRemoteConfigService {
  public:
    ff::Event<>& RemoteConfigInitializedSuccessful() override { return ready_; }
    ff::Event<const Orvane::RemoteConfigTable&>& RemoteConfigLoadingSucceeded() override {
        return ok_;
    }
    ff::Event<>& RemoteConfigLoadingFailed() override { return failed_; }
    bool IsRemoteConfigInitialized() const override { return true; }
    bool IsRemoteConfigLoaded() const override { return !table_.empty(); }
    const Orvane::RemoteConfigTable& RemoteConfig() const override { return table_; }
    void FetchRemoteConfig() override { ++fetches; }

    // The table is stored before the event is raised, so a listener that asks RemoteConfig()
    // already sees the new values.
    void Deliver(Orvane::RemoteConfigTable table) {
        table_ = std::move(table);
        ok_.Invoke(table_);
    }
    // Leaves table_ as it was, so values from an earlier Deliver still read as loaded.
    void Fail() { failed_.Invoke(); }
    int fetches = 0;

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    ff::Event<> ready_, failed_;
    ff::Event<const Orvane::RemoteConfigTable&> ok_;
    Orvane::RemoteConfigTable table_;
};

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Settings::UseBackend(nullptr);
        ff::Application::SetHeadless(true);
        engine = std::make_unique<ff::Engine>();
        // A destroyed facade stays inert for the rest of its run, so without this reset a second
        // test could not start one.
        Velkit::ResetForNewRun();
        consent = std::make_shared<Orvane::test::RecordingConsentService>();
        remote = std::make_shared<FakeRemoteConfig>();
        Orvane::Core::RegisterService(consent);
        Orvane::Core::RegisterService(remote);
        Orvane::Core::Initialize();
    }
    void TearDown() override {
        if (auto* v = Velkit::Instance()) ff::Destroy(v->gameObject());
        // Gives the destroy request a frame to take effect before the core, the SDKs and the
        // engine go.
        engine->Step();
        Orvane::Core::ShutDown(true);
        ff::sdk::Sdks::Clear();
        engine.reset();
        Velkit::ResetForNewRun();
    }
    void InstallSdks(ff::sdk::TestSdkConfig config = {}) {
        mediation = std::make_shared<ff::sdk::TestMediationSdk>(config.mediation);
        attribution = std::make_shared<ff::sdk::TestAttributionSdk>(config.attribution);
        social = std::make_shared<ff::sdk::TestSocialSdk>(config.social);
        ff::sdk::Sdks::Install(mediation, attribution, social);
    }
    void GrantAll() {
        consent->SetConsentStatus(Orvane::ConsentType::All, Orvane::ConsentStatus::Granted);
    }
    void RunSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 steps.
        int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) engine->Step();
    }
    // Steps until `done` or `seconds` pass; returns the real time when it held (or -1).
    template <class F>
    double RunUntil(F done, double seconds) {
        // The check comes before the step, so a condition that already holds costs no frame; 5 s
        // allows up to 300 steps.
        for (int i = 0; i < seconds * 60; ++i) {
            if (done()) return ff::Time::RealtimeSinceStartup();
            engine->Step();
        }
        return done() ? ff::Time::RealtimeSinceStartup() : -1;
    }

    std::unique_ptr<ff::Engine> engine;
    std::shared_ptr<Orvane::test::RecordingConsentService> consent;
    std::shared_ptr<FakeRemoteConfig> remote;
    // These three stay null until InstallSdks is called.
    std::shared_ptr<ff::sdk::TestMediationSdk> mediation;
    std::shared_ptr<ff::sdk::TestAttributionSdk> attribution;
    std::shared_ptr<ff::sdk::TestSocialSdk> social;
};

}  // namespace kit::test
