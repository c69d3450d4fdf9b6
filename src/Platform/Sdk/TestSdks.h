#pragma once
// The desktop's test SDKs: they behave like the real SDKs in their test mode.
//
// Mediation: every load answers after `loadDelaySeconds` with fill or the failure code (by
// `fillRate`, drawn from a seeded source in request order); shows put up TestAdOverlay, pay
// a test impression, and report displayed, hidden and (when watched to the end) the reward,
// in the order the knob says. Attribution: answers organic or the configured conversion data
// after a delay, or stays silent. Social: reports itself up after a delay.
//
// Each SDK answers from a thread of its own whose clock is the engine's real clock (the SDK
// advances it once a frame while an engine exists), so a seeded headless run gets every
// answer on the same frame. Create them on the main thread, after the engine.

#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>

#include "Platform/Android/JavaThread.h"
#include "Platform/Engine/Event.h"
#include "Platform/Sdk/AttributionSdk.h"
#include "Platform/Sdk/MediationSdk.h"
#include "Platform/Sdk/Sdks.h"
#include "Platform/Sdk/TestSdkConfig.h"

namespace ff::sdk {

// The thread an SDK answers from, following the engine's real clock.
class SdkThread {
  public:
    explicit SdkThread(std::string name);
    // Due after `seconds` of engine real time; never inline.
    void Post(std::function<void()> job, double seconds = 0);
    // Tests without a frame loop move the clock themselves.
    void Advance(double seconds) { thread_->AdvanceClock(seconds); }

  private:
    std::shared_ptr<android::JavaThread> thread_;
    Connection clock_;
};

class TestMediationSdk final : public IMediationSdk {
  public:
    explicit TestMediationSdk(TestMediationConfig config = {});
    ~TestMediationSdk() override;

    void SetListener(MediationListener listener) override;
    bool IsInitialized() const override;
    void SetSdkKey(const std::string& key) override;
    void Initialize() override;
    void SetUserId(const std::string& userId) override;
    void SetHasUserConsent(bool consent) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetSocialDataProcessingOptions(const std::vector<std::string>& options) override;
    void LoadRewarded(const std::string& adUnitId) override;
    bool IsRewardedReady(const std::string& adUnitId) const override;
    void ShowRewarded(const std::string& adUnitId, const std::string& placement) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override;
    void CreateBottomBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    std::string Version() const override { return "12.4.0-test"; }

    // Seen by tests.
    struct Consent {
        bool hasUserConsent = false, doNotSell = false;
    };
    Consent consent() const;
    int LoadRequests() const;
    SdkThread& thread();

  private:
    struct State;
    void Load(const std::string& adUnitId, bool rewarded);
    void Show(const std::string& adUnitId, const std::string& placement, bool rewarded);
    std::shared_ptr<State> state_;
};

class TestAttributionSdk final : public IAttributionSdk {
  public:
    explicit TestAttributionSdk(TestAttributionConfig config = {});
    void Initialize(const std::string& devKey, const std::string& appId,
                    AttributionListener listener) override;
    void SetCustomerUserId(const std::string& id) override;
    void Start() override;
    void StartAdRevenue() override {}
    void SetAdditionalData(const std::map<std::string, std::string>& data) override;
    std::string AttributionId() const override { return config_.attributionId; }
    void LogAdRevenue(const std::string& networkName, const std::string& platform, double revenue,
                      const std::string& currency,
                      const std::map<std::string, std::string>& parameters) override;

    struct Record {
        std::string devKey, appId, customerUserId;
        std::map<std::string, std::string> additionalData;
        int revenueLogs = 0;
        double revenueSum = 0;
    };
    Record record() const;
    SdkThread& thread() { return thread_; }

  private:
    TestAttributionConfig config_;
    std::shared_ptr<AttributionListener> listener_;
    mutable std::mutex mutex_;
    Record record_;
    SdkThread thread_{"attribution test SDK"};
};

class TestSocialSdk final : public ISocialSdk {
  public:
    explicit TestSocialSdk(TestSocialConfig config = {});
    bool IsInitialized() const override;
    void Initialize(const std::string& appId, const std::string& locale,
                    std::function<void()> done) override;
    void SetDataProcessingOptions(const std::vector<std::string>& options) override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;
    void LogPurchase(double amount, const std::string& currency,
                     const std::map<std::string, std::string>& parameters) override;

    struct Record {
        std::string appId;
        bool dataProcessingSet = false;
        std::optional<bool> advertiserTracking;
        int purchases = 0;
    };
    Record record() const;
    SdkThread& thread() { return thread_; }

  private:
    TestSocialConfig config_;
    mutable std::mutex mutex_;
    bool initialized_ = false;
    Record record_;
    SdkThread thread_{"social test SDK"};
};

// Puts the test SDKs in (Sdks.h) with the knobs of test_sdks.json. Main thread.
void InstallTestSdks(const TestSdkConfig& config);

}  // namespace ff::sdk
