#pragma once
// What gameplay code calls for ads: the end-of-fight interstitial, the timed interstitial
// during crafting, rewarded videos and the notice when no video is there. Ads are skipped in
// the tutorial, where rewards are free. With the SDKs installed every request goes to
// Fenmoor::AdManager and the kit.
//
// Without SDKs (a scene started without the framework) there is no interstitial to show,
// which counts like interstitials switched off: the closed callback runs at once, so the
// caller carries on as after an ad. Rewarded videos then play the desktop test video (watch it
// to the end for the reward, or close it to skip); without its overlay (a scene with no
// screen) the video counts as watched one real second later. The data folder's file
// test_video.json, {"fail": true}, makes every video outside the tutorial fail, to try the
// fail path. Exactly one of the three callbacks runs per request.

#include <functional>
#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/TestRewardedVideo.h"
#include "Platform/UI/UI.h"

class InGameAdsManager : public ff::Component, public SceneSingleton<InGameAdsManager> {
  public:
    using Callback = std::function<void()>;
    static constexpr const char* kTestVideoFile = "test_video.json";
    static constexpr float kFailedInfoSeconds = 2.0f;
    static constexpr float kStandInVideoSeconds = 1.0f;  // real time, without an overlay

    float InterInterval = 5;  // seconds between timed interstitial requests
    // The game phase now (set by the scene); timed requests come only in phases 1 to 3.
    std::function<int()> GamePhase;

    ff::Handle<ff::sdk::TestRewardedVideo> TestVideo;
    ff::Handle<ff::GameObject> FailedAdInfo;  // "no video available" notice

    void ShowFightEndInter(const std::string& interType, Callback closed, Callback fail);
    void ShowInter(const std::string& interType);  // no callbacks
    void WatchRewardAd(const std::string& type, Callback success, Callback skip, Callback fail);
    void ShowFailedAdInfo();

    int FightEndInterRequests = 0;  // seen by tests
    int RewardedRequests = 0;       // seen by tests
    int FailedAdInfoShows = 0;

    // The data folder's setting; read on every request so a change needs no restart.
    static bool VideosSetToFail();

  protected:
    void Awake() override;
    void Update() override;

  private:
    float interShowTime_ = 0;
    ff::Routine HideFailedInfoLater();
    ff::Routine PlayStandInVideo(Callback watched);
};
