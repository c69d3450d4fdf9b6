#pragma once
// The game's side of the ads: starts the kit, paces interstitials by the remote switches
// (minimum time, frequency counter, first-run allowance), pauses the game while a full-screen
// ad is up, turns the kit's events into the caller's callbacks, and shows the banner once
// the kit is up. Lives for the whole run; its counters restart with every run.
//
// RemoteData reads the remote switches at every use through the kit's switch table (key,
// default, spelling); RemoteDataManager fetches the remote configuration and answers key
// lookups.
//
// Ads disabled in the kit: an interstitial request runs its close callback at once (as when
// interstitials are switched off) and a rewarded request the kit cannot serve runs its fail
// callback; the game never waits for an event that will not come. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"

namespace Fenmoor {

class RemoteDataManager {
  public:
    // Completes once with true (loaded) or false (failed, or no service: at once).
    static ff::Task<bool> Fetch();
    static std::string GetRemoteParameter(const std::string& key);
};

struct RemoteData {
    static bool REVIEW_MODE();
    static bool INTERSTITIALS_ACTIVE();
    static int SHOW_FIRST_INT_AT_PLACEMENT();
    static bool RV_RESET_INT_QUE();
    static int INTERSTITIAL_AD_TIME_INTERVAL();
    static int INTERSTITIAL_AD_FREQUENCY_INTERVAL();
    static std::string INTERSTITIAL_AD_INTERVAL_DEPENDENCY();  // trimmed, upper-cased
    static bool BANNERS_ACTIVE();
    static bool EMBEDDED_SQUARE_ACTIVE();
    static std::string ApplicationVersion();
};

class AdManager final : public ff::Component {
  public:
    using Callback = std::function<void()>;
    static AdManager* Instance();
    // Creates the persistent object when there is none.
    static AdManager* Ensure();

    void ShowInterstitial(const std::string& placementName, Callback closeAction,
                          Callback failedAction);
    void ShowRewarded(const std::string& placementName, Callback finishedAction,
                      Callback skippedAction, Callback failedAction);
    void ShowBanner();
    void InterstitialTimeReset();
    bool CheckFirstSession();

    bool IsAdUp() const { return paused_; }
    float interstitialTime() const { return interstitialTime_; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void OnVideoSuccess();
    void OnVideoFail();
    void OnVideoCancel();
    void OnInterstitialClose();
    void OnInterstitialFail();
    bool PacingAllows(std::string& reason);
    void Pause();
    void Resume();
    void FinishVideo(int which);  // 0 finished, 1 skipped, 2 failed
    void FinishInterstitial(bool closed);
    ff::Routine BannerCheck();

    std::vector<Callback> rewardedFinished_, rewardedSkipped_, rewardedFailed_;
    std::vector<Callback> interstitialClose_, interstitialFailed_;
    float interstitialTime_ = 90;
    int interstitialFrequency_ = 0;
    int firstIntCount_ = 1;
    bool paused_ = false;
    bool bannerShown_ = false;
    bool bannerCheckRunning_ = false;
    std::vector<ff::Connection> connections_;
};

}  // namespace Fenmoor
