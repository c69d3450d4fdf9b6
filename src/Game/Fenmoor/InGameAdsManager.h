#pragma once
// Stand-in for the game-side ad component until the kit exists. With no kit there is no
// interstitial to show, which the glue treats like interstitials switched off: the closed
// callback runs at once, so the caller carries on as after an ad. A rewarded video is a
// stand-in that is watched to its end one real second later (at once in the tutorial).

#include <functional>
#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class InGameAdsManager : public ff::Component, public SceneSingleton<InGameAdsManager> {
  public:
    using Callback = std::function<void()>;

    void ShowFightEndInter(const std::string& interType, Callback closed, Callback fail);
    void WatchRewardAd(const std::string& type, Callback success, Callback skip, Callback fail);
    // The short notice that no video could be played.
    void ShowFailedAdInfo();

    static constexpr float kStandInVideoSeconds = 1.0f;  // real time

    int FightEndInterRequests = 0;  // seen by tests
    int RewardedRequests = 0;       // seen by tests
    int FailedAdInfoShows = 0;

  protected:
    void Awake() override { RegisterInstance(this); }

  private:
    ff::Routine PlayStandInVideo(Callback watched);
};
