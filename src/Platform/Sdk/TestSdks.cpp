/*
 * Plays mediation, attribution and social SDKs without a network: calls record what they were
 * given or post a delayed answer. Answers run as jobs on each SDK's own SdkThread, whose clock a
 * per-frame engine system moves forward. Mediation keeps its data in a shared State that jobs and
 * overlay callbacks hold only weakly, so late ones find nothing once the SDK is gone. A load marks
 * an ad unit ready, a show uses that mark up and puts an overlay on screen, and the overlay's
 * callbacks become further jobs. A mutex guards data that both threads touch, and callbacks run
 * after it is released.
 */
#include "Platform/Sdk/TestSdks.h"

#include <chrono>

#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/TestAdOverlay.h"

namespace ff::sdk {

// ---------------------------------------------------------------------------------------------
// SdkThread

SdkThread::SdkThread(std::string name) : thread_(std::make_shared<android::JavaThread>(name)) {
    // Without an engine at construction no system moves the clock, and none is added later; jobs
    // then wait for Advance.
    if (!Engine::HasCurrent()) return;
    // The engine's system holds the thread weakly, so registering it does not keep the thread
    // alive after the SDK drops it.
    std::weak_ptr<android::JavaThread> weak = thread_;
    clock_ = Engine::Current().AddSystem(FrameStage::SampleInput, [weak] {
        if (auto thread = weak.lock()) thread->AdvanceClock(Time::UnscaledDeltaTime());
    });
}

void SdkThread::Post(std::function<void()> job, double seconds) {
    // Rounds to the nearest millisecond for delays of zero or more: 0.0016 s becomes 2.1 and is
    // cut to 2 ms, where plain truncation would give 1.
    auto delay = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0 + 0.5));
    thread_->Post(std::move(job), delay);
}

// ---------------------------------------------------------------------------------------------
// TestMediationSdk

struct TestMediationSdk::State {
    // Written only in the SDK's constructor, before any job is posted, so it is read without the
    // mutex.
    TestMediationConfig config;
    std::unique_ptr<SdkThread> thread;
    mutable std::mutex mutex;  // guards what both threads read below
    MediationListener listener;
    bool initialized = false;
    // Rewarded and interstitial units share this set, and a unit loaded twice before a show still
    // counts as one ad.
    std::set<std::string> ready;  // ad units with a loaded ad
    Consent consent;
    int loadRequests = 0;
    std::mt19937 random;  // drawn on the main thread only, in request order
    std::string bannerId;

    template <class F>
    void Answer(double seconds, F&& call) {
        // State owns the thread that holds the job, so a strong pointer in the job would form a
        // cycle until the job ran.
        std::weak_ptr<State> weak = self;
        thread->Post(
            [weak, call = std::forward<F>(call)] {
                if (auto s = weak.lock()) call(*s);
            },
            seconds);
    }
    // The draw lies in [0, 1), so a share of 1 always passes and 0 never does; with 0.8 a draw of
    // 0.79 passes and 0.8 does not. Each call moves the seeded sequence on by a draw.
    bool Draw(double share) { return std::uniform_real_distribution<double>(0, 1)(random) < share; }
    // Returns a copy, so the caller can run callbacks with the mutex free. A callback that calls
    // back into the SDK would otherwise lock the same non-recursive mutex twice.
    MediationListener Listener() const {
        std::lock_guard lock(mutex);
        return listener;
    }
    std::weak_ptr<State> self;
};

TestMediationSdk::TestMediationSdk(TestMediationConfig config) : state_(std::make_shared<State>()) {
    state_->config = config;
    state_->random.seed(config.seed);
    state_->thread = std::make_unique<SdkThread>("mediation test SDK");
    // Answer needs this pointer: until it is set, a posted job would find an empty one and do
    // nothing.
    state_->self = state_;
}

TestMediationSdk::~TestMediationSdk() {
    // The banner is an engine object that survives scene loads, so it has to be removed here along
    // with its SDK.
    if (auto* banner = TestBannerOverlay::Current()) Destroy(banner->gameObject());
}

void TestMediationSdk::SetListener(MediationListener listener) {
    std::lock_guard lock(state_->mutex);
    // Answers look the listener up when they run, so one set here also receives the answers to
    // requests already waiting.
    state_->listener = std::move(listener);
}

bool TestMediationSdk::IsInitialized() const {
    std::lock_guard lock(state_->mutex);
    return state_->initialized;
}

void TestMediationSdk::SetSdkKey(const std::string&) {}

void TestMediationSdk::Initialize() {
    state_->Answer(state_->config.initDelaySeconds, [](State& s) {
        std::function<void()> done;
        {
            std::lock_guard lock(s.mutex);
            // Set before the callback runs, so a listener that asks IsInitialized from inside it
            // gets true.
            s.initialized = true;
            done = s.listener.sdkInitialized;
        }
        if (done) done();
    });
}

void TestMediationSdk::SetUserId(const std::string&) {}

void TestMediationSdk::SetHasUserConsent(bool consent) {
    std::lock_guard lock(state_->mutex);
    state_->consent.hasUserConsent = consent;
}

void TestMediationSdk::SetDoNotSell(bool doNotSell) {
    std::lock_guard lock(state_->mutex);
    state_->consent.doNotSell = doNotSell;
}

void TestMediationSdk::SetSocialDataProcessingOptions(const std::vector<std::string>&) {}

TestMediationSdk::Consent TestMediationSdk::consent() const {
    std::lock_guard lock(state_->mutex);
    return state_->consent;
}

SdkThread& TestMediationSdk::thread() {
    return *state_->thread;
}

int TestMediationSdk::LoadRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->loadRequests;
}

void TestMediationSdk::Load(const std::string& adUnitId, bool rewarded) {
    // Drawn at the request and carried into the job. Drawing when the answer is due would use the
    // generator on the SDK's thread and tie the sequence to timing.
    bool filled = state_->Draw(state_->config.fillRate);
    {
        std::lock_guard lock(state_->mutex);
        ++state_->loadRequests;
    }
    int code = state_->config.failureCode;
    state_->Answer(state_->config.loadDelaySeconds, [adUnitId, rewarded, filled, code](State& s) {
        MediationListener l;
        {
            std::lock_guard lock(s.mutex);
            // Marked ready before the loaded callback, so a listener may check readiness from
            // inside it.
            if (filled) s.ready.insert(adUnitId);
            l = s.listener;
        }
        if (filled) {
            auto& loaded = rewarded ? l.rewardedLoaded : l.interstitialLoaded;
            if (loaded) loaded(adUnitId);
        } else {
            auto& failed = rewarded ? l.rewardedLoadFailed : l.interstitialLoadFailed;
            if (failed) failed(adUnitId, code);
        }
    });
}

void TestMediationSdk::LoadRewarded(const std::string& adUnitId) {
    Load(adUnitId, true);
}
void TestMediationSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(adUnitId, false);
}

bool TestMediationSdk::IsRewardedReady(const std::string& adUnitId) const {
    std::lock_guard lock(state_->mutex);
    // A load may be filled before initialization; its ad stays in the set but is not reported
    // ready until the SDK is up.
    return state_->initialized && state_->ready.count(adUnitId) > 0;
}
bool TestMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
    // The set does not record the kind of ad, so the same lookup serves both.
    return IsRewardedReady(adUnitId);
}

void TestMediationSdk::ShowRewarded(const std::string& adUnitId, const std::string& placement) {
    Show(adUnitId, placement, true);
}
void TestMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
    Show(adUnitId, placement, false);
}

void TestMediationSdk::Show(const std::string& adUnitId, const std::string& placement,
                            bool rewarded) {
    const TestMediationConfig& c = state_->config;
    AdInfo info{adUnitId, "Test Network", placement, rewarded ? "test-rv-1" : "test-int-1",
                c.revenue};
    bool wasReady;
    {
        std::lock_guard lock(state_->mutex);
        // The ad is used up here, even when the display then fails, so another show needs another
        // load.
        wasReady = state_->ready.erase(adUnitId) > 0;
    }
    // A show without a loaded ad fails before the draw, so it does not shift the seeded sequence
    // for later requests.
    if (!wasReady || state_->Draw(c.displayFailRate)) {
        state_->Answer(0, [info, rewarded](State& s) {
            MediationListener l = s.Listener();
            auto& failed = rewarded ? l.rewardedDisplayFailed : l.interstitialDisplayFailed;
            if (failed) failed(info, -23);
        });
        return;
    }
    // Queued before the overlay goes up, so displayed and revenue are posted ahead of any click or
    // close.
    state_->Answer(0, [info, rewarded](State& s) {
        MediationListener l = s.Listener();
        auto& displayed = rewarded ? l.rewardedDisplayed : l.interstitialDisplayed;
        if (displayed) displayed(info);
        if (l.revenuePaid) l.revenuePaid(info);
    });

    bool answer = Application::IsHeadless() || c.answerInWindow;
    std::weak_ptr<State> weak = state_;
    TestAdOverlay::Setup setup;
    setup.kind = rewarded ? TestAdKind::Rewarded : TestAdKind::Interstitial;
    setup.placement = placement;
    setup.seconds = rewarded ? c.rewardedSeconds : c.interstitialSeconds;
    // With no automatic answer the overlay waits for a tap, and the early-close delay below has no
    // effect.
    setup.answer = answer ? c.headlessAnswer : OverlayAnswer::None;
    setup.closeEarlyAfterSeconds = c.closeEarlyAfterSeconds;
    // The overlay is an engine object and may outlive the SDK, hence the weak pointer; its click
    // then goes unreported.
    setup.clicked = [weak, info, rewarded] {
        if (auto s = weak.lock())
            s->Answer(0, [info, rewarded](State& st) {
                MediationListener l = st.Listener();
                auto& clicked = rewarded ? l.rewardedClicked : l.interstitialClicked;
                if (clicked) clicked(info);
            });
    };
    setup.closed = [weak, info, rewarded](bool watched) {
        auto s = weak.lock();
        if (!s) return;
        bool rewardFirst = !s->config.rewardAfterHidden;
        s->Answer(0, [info, rewarded, watched, rewardFirst](State& st) {
            MediationListener l = st.Listener();
            // A rewarded ad watched to its end reports reward then hidden, or hidden then reward
            // when rewardAfterHidden is set. An interstitial, or a rewarded ad closed early,
            // reports hidden alone.
            bool pays = rewarded && watched;
            if (pays && rewardFirst && l.rewardedRewarded) l.rewardedRewarded(info);
            auto& hidden = rewarded ? l.rewardedHidden : l.interstitialHidden;
            if (hidden) hidden(info);
            if (pays && !rewardFirst && l.rewardedRewarded) l.rewardedRewarded(info);
        });
    };
    TestAdOverlay::Show(std::move(setup));
}

void TestMediationSdk::CreateBottomBanner(const std::string& adUnitId) {
    state_->bannerId = adUnitId;
    std::weak_ptr<State> weak = state_;
    TestBannerOverlay::Create(adUnitId, [weak, adUnitId] {
        if (auto s = weak.lock())
            s->Answer(0, [adUnitId](State& st) {
                MediationListener l = st.Listener();
                if (l.bannerClicked) l.bannerClicked(AdInfo{adUnitId, "Test Network", "", "", 0});
            });
    });
}

void TestMediationSdk::ShowBanner(const std::string& adUnitId) {
    auto* banner = TestBannerOverlay::Current();
    if (!banner) return;
    // Read before the banner is made visible: showing a visible banner again pays nothing, while
    // hiding and showing it pays a new impression.
    bool wasVisible = banner->IsVisible();
    banner->SetVisible(true);
    if (wasVisible) return;
    AdInfo info{adUnitId, "Test Network", "", "test-banner-1", state_->config.bannerRevenue};
    // Hiding the banner during this delay does not cancel the payment, since the job does not look
    // at visibility.
    state_->Answer(state_->config.loadDelaySeconds, [info](State& s) {
        MediationListener l = s.Listener();
        if (l.revenuePaid) l.revenuePaid(info);
    });
}

void TestMediationSdk::HideBanner(const std::string&) {
    if (auto* banner = TestBannerOverlay::Current()) banner->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// TestAttributionSdk

TestAttributionSdk::TestAttributionSdk(TestAttributionConfig config) : config_(std::move(config)) {}

void TestAttributionSdk::Initialize(const std::string& devKey, const std::string& appId,
                                    AttributionListener listener) {
    std::lock_guard lock(mutex_);
    record_.devKey = devKey;
    record_.appId = appId;
    // A new object for each Initialize: an answer still waiting for the earlier listener finds its
    // weak pointer expired and is dropped.
    listener_ = std::make_shared<AttributionListener>(std::move(listener));
}

void TestAttributionSdk::SetCustomerUserId(const std::string& id) {
    std::lock_guard lock(mutex_);
    record_.customerUserId = id;
}

void TestAttributionSdk::Start() {
    if (!config_.answers) return;
    // Initialize must come first. Otherwise this pointer is empty, and the answer is lost even if
    // a listener arrives before the delay ends.
    std::weak_ptr<AttributionListener> weak = listener_;
    // The job gets its own copy, so it does not reach into the SDK object when it runs.
    TestAttributionConfig config = config_;
    thread_.Post(
        [weak, config] {
            auto listener = weak.lock();
            if (!listener) return;
            if (config.fails) {
                if (listener->conversionDataFailure)
                    listener->conversionDataFailure("test failure");
            } else if (listener->conversionDataSuccess) {
                listener->conversionDataSuccess(config.conversionJson);
            }
        },
        config_.answerDelaySeconds);
}

void TestAttributionSdk::SetAdditionalData(const std::map<std::string, std::string>& data) {
    std::lock_guard lock(mutex_);
    // Replaces the whole map; keys from an earlier call are not merged in.
    record_.additionalData = data;
}

void TestAttributionSdk::LogAdRevenue(const std::string&, const std::string&, double revenue,
                                      const std::string&,
                                      const std::map<std::string, std::string>&) {
    std::lock_guard lock(mutex_);
    ++record_.revenueLogs;
    // Amounts are added as given, whatever their currency: logs of 0.012 and 0.0004 leave a sum of
    // 0.0124 and a count of 2.
    record_.revenueSum += revenue;
}

TestAttributionSdk::Record TestAttributionSdk::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

// ---------------------------------------------------------------------------------------------
// TestSocialSdk

TestSocialSdk::TestSocialSdk(TestSocialConfig config) : config_(config) {}

bool TestSocialSdk::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void TestSocialSdk::Initialize(const std::string& appId, const std::string&,
                               std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        record_.appId = appId;
    }
    // The SDK lives as long as the program: the registry holds it.
    thread_.Post(
        [this, done = std::move(done)] {
            {
                std::lock_guard lock(mutex_);
                // Set before `done` runs, and the lock ends with this block, so `done` may call
                // IsInitialized without deadlocking.
                initialized_ = true;
            }
            if (done) done();
        },
        config_.initDelaySeconds);
}

void TestSocialSdk::SetDataProcessingOptions(const std::vector<std::string>&) {
    std::lock_guard lock(mutex_);
    // Notes only that the call was made; the options themselves are not kept.
    record_.dataProcessingSet = true;
}

void TestSocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    // The field is empty until this call, which tells "never set" apart from "set to false".
    record_.advertiserTracking = enabled;
}

void TestSocialSdk::LogPurchase(double, const std::string&,
                                const std::map<std::string, std::string>&) {
    std::lock_guard lock(mutex_);
    ++record_.purchases;
}

TestSocialSdk::Record TestSocialSdk::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

// Call it once the engine exists: each SDK ties its clock to the engine while it is being
// constructed.
void InstallTestSdks(const TestSdkConfig& config) {
    Sdks::Install(std::make_shared<TestMediationSdk>(config.mediation),
                  std::make_shared<TestAttributionSdk>(config.attribution),
                  std::make_shared<TestSocialSdk>(config.social));
}

}  // namespace ff::sdk
