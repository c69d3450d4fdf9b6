#pragma once
// The full-screen ads that can cover the game, as a player meets them: the mediation test
// SDK's interstitial or video, and the house ad's web view. The scripted player waits while
// one is up and, when it answers ads, closes it the way a player does.

#include <string>

#include "Platform/Engine/Engine.h"

namespace ff::app {

struct FullScreenAd {
    std::string name;  // for reports: "a test interstitial", "a house ad (web view)", ...
    // The button that brings the player back to the game once it may be pressed: a test
    // interstitial's after its countdown, a test video's once it has played to its end (an
    // earlier close forfeits the reward), a house ad's at once. Null while it may not.
    GameObject* closeButton = nullptr;
    bool isHouseAd = false;
};

// The full-screen ad that covers the game now; an empty name when none does.
FullScreenAd CurrentFullScreenAd();

}  // namespace ff::app
