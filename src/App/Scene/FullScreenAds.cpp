/*
 * Reports which full-screen ad is up by asking the test SDK's overlay first and the house ad's web
 * view second, so the test ad wins if both exist.
 */
#include "App/Scene/FullScreenAds.h"

#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Sdk/TestAdOverlay.h"

namespace ff::app {

FullScreenAd CurrentFullScreenAd() {
    if (sdk::TestAdOverlay* ad = sdk::TestAdOverlay::Current()) {
        const bool video = ad->kind() == sdk::TestAdKind::Rewarded;
        FullScreenAd shown{video ? "a test video" : "a test interstitial", nullptr, false};
        // Until both conditions hold the button stays null, which tells the caller to keep
        // waiting.
        if (ad->CanClose() && ad->SecondsLeft() <= 0)
            shown.closeButton = ad->gameObject()->FindDescendant("Close Button");
        return shown;
    }
    // Interstitials and rewarded house ads share the one full-screen web view.
    using android::WebViewAdFormat;
    if (auto* house = android::WebViewAdOverlay::Current(WebViewAdFormat::Interstitial))
        return {"a house ad (web view)", house->gameObject()->FindDescendant("Close Button"), true};
    return {};
}

}  // namespace ff::app
