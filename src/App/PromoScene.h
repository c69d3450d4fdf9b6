#pragma once
// `figforge --scene promo`: the house-ad path in one command. The cross-promotion test server
// starts as a process of its own on a free loopback port (or `--promo-server URL` names one), the
// service fetches its queue and the creatives, then shows a house interstitial and a house banner
// through the desktop's web-view component. Logs one line per step:
//   promo: server <url>
//   promo: interstitial <promoted app> shown
//   promo: banner <promoted app> shown
//   promo: interstitial closed          (after four seconds, leaving the banner)

#include "App/HouseAds.h"

namespace ff::app {

inline constexpr const char* kPromoSceneName = "Promo";

// Without a promo server URL (HouseAds.h) the scene starts its own server and points the
// running house-ad service at it.
void RegisterPromoScene();

}  // namespace ff::app
