#pragma once
// Stand-in for the game-side ad component until the kit exists. With no kit there is no
// interstitial to show, which the glue treats like interstitials switched off: the closed
// callback runs at once, so the caller carries on as after an ad.

#include <functional>
#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class InGameAdsManager : public ff::Component, public SceneSingleton<InGameAdsManager> {
  public:
    using Callback = std::function<void()>;

    void ShowFightEndInter(const std::string& interType, Callback closed, Callback fail);
    void WatchRewardAd(const std::string& type, Callback success, Callback skip, Callback fail);

    int FightEndInterRequests = 0;  // seen by tests

  protected:
    void Awake() override { RegisterInstance(this); }
};
