/*
 * Decides when banners, interstitials and rewarded videos may run, and holds the game still while
 * a full-screen ad is up. A request passes readiness, switch and pacing checks; if it gets
 * through, its callbacks are stored, the game is paused and the kit is asked to show the ad. The
 * kit's events later come back through the handlers, which take the stored callbacks, resume the
 * game and run those for the outcome. Pacing state is shared: rewarded videos can reset it, and
 * the first-run count is used by two methods. Remote switches are read at each decision, so newly
 * fetched values count at once.
 */
#include "Game/Fenmoor/AdManager.h"

#include "CloudBridges/IRemoteConfigService.h"
#include "Core/Core.h"
#include "Kit/DecisionLog.h"
#include "Kit/Mechanisms.h"
#include "Kit/RemoteSwitches.h"
#include "Kit/SdkCoreModules.h"
#include "Kit/Velkit.h"
#include "Platform/Audio/Audio.h"

namespace Fenmoor {
namespace {

using kit::AdOutcome;
using kit::AdType;
using kit::LogAdDecision;
namespace switches = kit::switches;

double Now() {
    return ff::Time::TimeSinceStart();
}

ff::Handle<AdManager>& TheInstance() {
    static ff::Handle<AdManager> instance;
    return instance;
}

void RunAll(std::vector<AdManager::Callback> callbacks) {
    // The list is taken by value, so a callback that requests another ad can add to the manager's
    // lists without disturbing this loop.
    for (auto& callback : callbacks)
        if (callback) callback();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RemoteDataManager and RemoteData

ff::Task<bool> RemoteDataManager::Fetch() {
    ff::TaskSource<bool> result;
    auto remote = Orvane::Core::GetService<Orvane::IRemoteConfigService>();
    // With no service the task is already complete with false; with a loaded configuration it is
    // already complete with true.
    if (!remote || remote->IsRemoteConfigLoaded()) {
        result.SetResult(remote != nullptr);
        return result.GetTask();
    }
    // Both subscriptions go with the first outcome, so a second fetch's outcome completes
    // nothing twice.
    auto connections = std::make_shared<std::pair<ff::Connection, ff::Connection>>();
    // The connections sit behind a shared pointer because this lambda is copied into both
    // subscriptions before the connections exist; each copy must see the values assigned below.
    auto complete = [result, connections](bool ok) {
        connections->first.Disconnect();
        connections->second.Disconnect();
        result.SetResult(ok);
    };
    connections->first = remote->RemoteConfigLoadingSucceeded().Subscribe(
        [complete](const Orvane::RemoteConfigTable&) { complete(true); });
    connections->second =
        remote->RemoteConfigLoadingFailed().Subscribe([complete] { complete(false); });
    // The kit asks for the run's configuration once the backend is ready; a second ask at
    // start would only fetch the same values again.
    if (!kit::Velkit::Instance()) remote->FetchRemoteConfig();
    return result.GetTask();
}

// The kit's look-up, so the game and the kit cannot disagree on what a key holds.
std::string RemoteDataManager::GetRemoteParameter(const std::string& key) {
    return kit::Velkit::GetRemoteParameter(key);
}

std::string RemoteData::ApplicationVersion() {
    return kit::SdkCoreModules::Get("Bundle Version");
}

bool RemoteData::REVIEW_MODE() {
    std::string text = kit::ReadSwitch(switches::REVIEW_MODE_ANDROID);
    // The match is exact text: \"1.2\" turns the mode on for version \"1.2\" but not for
    // \"1.2.0\". An empty switch leaves it off even if the version is empty too.
    return !text.empty() && text == ApplicationVersion();
}
bool RemoteData::INTERSTITIALS_ACTIVE() {
    // REVIEW_MODE overrides the switch, here and in the two banner-type switches below.
    return !REVIEW_MODE() && kit::ReadSwitch(switches::INTERSTITIALS_ACTIVE);
}
int RemoteData::SHOW_FIRST_INT_AT_PLACEMENT() {
    return kit::ReadSwitch(switches::SHOW_FIRST_INT_AT_PLACEMENT);
}
bool RemoteData::RV_RESET_INT_QUE() {
    return kit::ReadSwitch(switches::RV_RESET_INT_QUE);
}
int RemoteData::INTERSTITIAL_AD_TIME_INTERVAL() {
    return kit::ReadSwitch(switches::INTERSTITIAL_AD_TIME_INTERVAL);
}
int RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL() {
    return kit::ReadSwitch(switches::INTERSTITIAL_AD_FREQUENCY_INTERVAL);
}
std::string RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY() {
    return kit::ReadSwitch(switches::INTERSTITIAL_AD_INTERVAL_DEPENDENCY);
}
bool RemoteData::BANNERS_ACTIVE() {
    return !REVIEW_MODE() && kit::ReadSwitch(switches::BANNERS_ACTIVE);
}
bool RemoteData::EMBEDDED_SQUARE_ACTIVE() {
    return !REVIEW_MODE() && kit::ReadSwitch(switches::EMBEDDED_SQUARE_ACTIVE);
}

// ---------------------------------------------------------------------------------------------
// AdManager

AdManager* AdManager::Instance() {
    return TheInstance().Get();
}

AdManager* AdManager::Ensure() {
    if (auto* existing = Instance()) return existing;
    if (!ff::Engine::HasCurrent()) return nullptr;
    return ff::GameObject::Create("AdManager")->AddComponent<AdManager>();
}

void AdManager::Awake() {
    // A second manager leaves before it subscribes; otherwise each ad event would be handled
    // twice.
    if (Instance() && Instance() != this) {
        ff::Destroy(static_cast<ff::Object*>(this));
        return;
    }
    TheInstance() = this;
    gameObject()->DontDestroyOnLoad();
    ff::Handle<AdManager> self = this;
    // Handlers go through a handle, so an event that arrives after the manager is destroyed does
    // nothing.
    auto on = [self](void (AdManager::*handler)()) {
        return [self, handler] {
            if (auto* m = self.Get()) (m->*handler)();
        };
    };
    connections_.push_back(
        kit::Velkit::VideoSuccessEvent().Subscribe(on(&AdManager::OnVideoSuccess)));
    connections_.push_back(kit::Velkit::VideoFailEvent().Subscribe(on(&AdManager::OnVideoFail)));
    connections_.push_back(
        kit::Velkit::VideoCancelEvent().Subscribe(on(&AdManager::OnVideoCancel)));
    connections_.push_back(
        kit::Velkit::InterstitialCloseEvent().Subscribe(on(&AdManager::OnInterstitialClose)));
    connections_.push_back(
        kit::Velkit::InterstitialFailEvent().Subscribe(on(&AdManager::OnInterstitialFail)));
    // Started last, so that events raised during start-up already find their handlers.
    kit::Velkit::StartVelkit();
}

void AdManager::Start() {
    ff::Handle<AdManager> self = this;
    if (kit::Velkit::InitializationComplete()) {
        ShowBanner();
    } else {
        connections_.push_back(kit::Velkit::InitializationStartEvent().Subscribe([self] {
            // The handle is passed as a parameter because a coroutine keeps its parameters in its
            // own frame, whereas a lambda's captures would be gone once the lambda is destroyed.
            if (auto* m = self.Get())
                m->StartRoutine([](ff::Handle<AdManager> h) -> ff::Routine {
                    co_await ff::WaitForEndOfFrame{};
                    if (auto* a = h.Get()) a->ShowBanner();
                }(self));
        }));
    }
    // The banner switch may only arrive with the remote configuration: look again then.
    if (auto remote = Orvane::Core::GetService<Orvane::IRemoteConfigService>())
        connections_.push_back(remote->RemoteConfigLoadingSucceeded().Subscribe(
            [self](const Orvane::RemoteConfigTable&) {
                // Before initialisation is complete this does nothing; the start event above
                // brings the banner in that case.
                if (auto* m = self.Get(); m && kit::Velkit::InitializationComplete())
                    m->ShowBanner();
            }));
    (void)RemoteDataManager::Fetch();
}

void AdManager::ShowBanner() {
    if (bannerShown_ || bannerCheckRunning_) return;
    // Set before the routine starts, because BannerCheck clears it; set afterwards, it would stay
    // true if the routine had already finished.
    bannerCheckRunning_ = true;
    StartRoutine(BannerCheck());
}

ff::Routine AdManager::BannerCheck() {
    ff::Handle<AdManager> self = this;
    // Waits once, in real time, so a time scale of 0 during an ad does not hold it up. The manager
    // may be destroyed meanwhile, hence the check before any member is touched.
    if (!kit::BannerMechanism::Instance()) co_await ff::WaitForSecondsRealtime{3};
    if (!self) co_return;
    // Cleared before the switch is read, so a banner refused now can be tried again when the
    // configuration arrives.
    bannerCheckRunning_ = false;
    if (!RemoteData::BANNERS_ACTIVE()) {
        LogAdDecision(AdType::Banner, "", AdOutcome::Skipped,
                      RemoteData::REVIEW_MODE() ? "review mode" : "BANNERS_ACTIVE is off");
        co_return;
    }
    bannerShown_ = true;
    kit::Velkit::ShowBanner();
}

bool AdManager::PacingAllows(std::string& reason) {
    // Every call counts, including refused ones. With an interval of 3 the frequency rule holds on
    // calls 3, 6 and 9; under AND, if call 3 comes too early by time, the next chance is call 6.
    ++interstitialFrequency_;
    bool timeRule = Now() >= interstitialTime_;
    int every = RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL();
    // An interval of 0 or less makes this rule always hold, and testing it first avoids a division
    // by zero. Under OR, that lets every call through whatever the time.
    bool frequencyRule = every <= 0 || interstitialFrequency_ % every == 0;
    std::string dependency = RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY();
    char times[96];
    std::snprintf(times, sizeof times, "time %.1f s of %.1f s", Now(), interstitialTime_);
    std::string counter = "frequency counter " + std::to_string(interstitialFrequency_) +
                          " of every " + std::to_string(every);
    if (dependency == "OR") {
        if (timeRule || frequencyRule) return true;
        reason = "minimum interval (" + std::string(times) + ") and " + counter;
        return false;
    }
    if (dependency == "AND") {
        if (timeRule && frequencyRule) return true;
        reason = !timeRule ? "minimum interval (" + std::string(times) + ")" : counter;
        return false;
    }
    reason = "INTERSTITIAL_AD_INTERVAL_DEPENDENCY \"" + dependency + "\" is neither AND nor OR";
    return false;
}

void AdManager::ShowInterstitial(const std::string& placementName, Callback closeAction,
                                 Callback failedAction) {
    // Skipped ads run the close callback, so the caller's flow goes on as if an ad had closed;
    // only a missing ad runs the failed one. Both early exits come before pacing and leave its
    // counters alone.
    if (kit::Velkit::AreAdsDisabled()) {
        LogAdDecision(AdType::Interstitial, placementName, AdOutcome::Skipped, "ads disabled");
        if (closeAction) closeAction();
        return;
    }
    if (!kit::Velkit::IsInterstitialReady(placementName)) {
        LogAdDecision(AdType::Interstitial, placementName, AdOutcome::Failed,
                      "no interstitial ready");
        if (failedAction) failedAction();
        return;
    }
    std::string reason;
    if (!RemoteData::INTERSTITIALS_ACTIVE()) {
        reason = RemoteData::REVIEW_MODE() ? "review mode" : "INTERSTITIALS_ACTIVE is off";
    } else if (PacingAllows(reason)) {
        int first = RemoteData::SHOW_FIRST_INT_AT_PLACEMENT();
        // Only opportunities that pass pacing use up the allowance. With a limit of 2 and a count
        // starting at 0, the first two are skipped and the third shows an ad.
        if (firstIntCount_ >= first) {
            // Callbacks are stored and the game paused before the kit is called, so an outcome
            // reported during that call finds its callbacks and can undo the pause.
            interstitialClose_.push_back(std::move(closeAction));
            interstitialFailed_.push_back(std::move(failedAction));
            Pause();
            kit::Velkit::ShowInterstitial(placementName);
            return;
        }
        reason = "first-run allowance (opportunity " + std::to_string(firstIntCount_) + " of " +
                 std::to_string(first) + ")";
        ++firstIntCount_;
    }
    LogAdDecision(AdType::Interstitial, placementName, AdOutcome::Skipped, reason);
    if (closeAction) closeAction();
}

void AdManager::ShowRewarded(const std::string& placementName, Callback finishedAction,
                             Callback skippedAction, Callback failedAction) {
    if (!kit::Velkit::IsRewardedReady(placementName)) {
        LogAdDecision(AdType::Rewarded, placementName, AdOutcome::Failed, "no video ready");
        if (failedAction) failedAction();
        return;
    }
    // One entry goes into each list, although a video has a single outcome; FinishVideo empties
    // all three and runs one.
    rewardedFinished_.push_back(std::move(finishedAction));
    rewardedSkipped_.push_back(std::move(skippedAction));
    rewardedFailed_.push_back(std::move(failedAction));
    Pause();
    kit::Velkit::ShowRewarded(placementName);
    if (RemoteData::RV_RESET_INT_QUE()) {
        // Restarts pacing from the request, not from the end of the video. At 200 s with an
        // interval of 30, the time rule holds again from 230 s, and a frequency of 3 needs three
        // more calls.
        interstitialTime_ = static_cast<float>(Now()) + RemoteData::INTERSTITIAL_AD_TIME_INTERVAL();
        interstitialFrequency_ = 0;
    }
}

void AdManager::InterstitialTimeReset() {
    interstitialTime_ = static_cast<float>(Now()) + RemoteData::INTERSTITIAL_AD_TIME_INTERVAL();
}

bool AdManager::CheckFirstSession() {
    // Uses the same count as ShowInterstitial, so each false answer here also takes one
    // opportunity from the allowance there. A limit of 2 from a count of 0 answers false, false,
    // then true.
    if (firstIntCount_ >= RemoteData::SHOW_FIRST_INT_AT_PLACEMENT()) return true;
    ++firstIntCount_;
    return false;
}

void AdManager::Pause() {
    paused_ = true;
    ff::Time::SetTimeScale(0);
    ff::Audio::Pause();
}

void AdManager::Resume() {
    paused_ = false;
    ff::Time::SetTimeScale(1);
    ff::Audio::Resume();
}

// The lists are taken out and the game resumed before any callback runs: a callback that
// asks for the next ad then starts from a clean state and keeps its own pause.
void AdManager::FinishVideo(int which) {
    auto finished = std::exchange(rewardedFinished_, {});
    auto skipped = std::exchange(rewardedSkipped_, {});
    auto failed = std::exchange(rewardedFailed_, {});
    // Resumes only if this manager paused, so an event without a matching request leaves the time
    // scale and audio alone.
    if (paused_) Resume();
    RunAll(which == 0 ? std::move(finished) : which == 1 ? std::move(skipped) : std::move(failed));
}

void AdManager::FinishInterstitial(bool closed) {
    // A failed ad restarts the minimum interval just as a closed one does; the frequency counter
    // keeps its value.
    InterstitialTimeReset();
    auto close = std::exchange(interstitialClose_, {});
    auto failed = std::exchange(interstitialFailed_, {});
    if (paused_) Resume();
    RunAll(closed ? std::move(close) : std::move(failed));
}

void AdManager::OnVideoSuccess() {
    FinishVideo(0);
}
void AdManager::OnVideoCancel() {
    FinishVideo(1);
}
void AdManager::OnVideoFail() {
    FinishVideo(2);
}
void AdManager::OnInterstitialClose() {
    FinishInterstitial(true);
}
void AdManager::OnInterstitialFail() {
    FinishInterstitial(false);
}

}  // namespace Fenmoor
