#pragma once
// Stand-in for the game-side ad component until the kit exists. With no kit there is no
// interstitial to show, which the glue treats like interstitials switched off: the closed
// callback runs at once, so the caller carries on as after an ad.
//
// Rewarded videos: free in the tutorial; otherwise the desktop test video plays (watch it
// to the end for the reward, or close it to skip); without its overlay (a scene with no
// screen) the video counts as watched one real second later. The data folder's file
// test_video.json, {"fail": true}, makes every video outside the tutorial fail, to try the
// fail path. Exactly one of the three callbacks runs per request.

#include <functional>
#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

// The desktop's test video: an overlay with a countdown and a close button.
class TestRewardedVideo : public ff::Component {
  public:
    using Callback = std::function<void()>;

    float Duration = 1.0f;  // seconds of the engine's real clock
    ff::Handle<ff::GameObject> Overlay;
    ff::Handle<ff::Text> CountdownText;

    // False (nothing runs) while a video already plays.
    bool Play(Callback watched, Callback closed);
    void Close();  // bound to the overlay's close button
    bool IsPlaying() const { return playing_; }

  protected:
    void Update() override;

  private:
    void Finish(bool watched);

    bool playing_ = false;
    float remaining_ = 0;
    Callback watched_;
    Callback closed_;
};

class InGameAdsManager : public ff::Component, public SceneSingleton<InGameAdsManager> {
  public:
    using Callback = std::function<void()>;
    static constexpr const char* kTestVideoFile = "test_video.json";
    static constexpr float kFailedInfoSeconds = 2.0f;
    static constexpr float kStandInVideoSeconds = 1.0f;  // real time, without an overlay

    ff::Handle<TestRewardedVideo> TestVideo;
    ff::Handle<ff::GameObject> FailedAdInfo;  // "no video available" notice

    void ShowFightEndInter(const std::string& interType, Callback closed, Callback fail);
    void WatchRewardAd(const std::string& type, Callback success, Callback skip, Callback fail);
    void ShowFailedAdInfo();

    int FightEndInterRequests = 0;  // seen by tests
    int RewardedRequests = 0;       // seen by tests
    int FailedAdInfoShows = 0;

    // The data folder's setting; read on every request so a change needs no restart.
    static bool VideosSetToFail();

  protected:
    void Awake() override { RegisterInstance(this); }

  private:
    ff::Routine HideFailedInfoLater();
    ff::Routine PlayStandInVideo(Callback watched);
};
