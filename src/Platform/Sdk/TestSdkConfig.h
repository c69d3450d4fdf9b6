#pragma once
// Knobs of the desktop test SDKs, from test_sdks.json in the data folder (every field
// optional; a broken file is logged with its position and the defaults stay) or set by tests.
//
//   {"mediation": {"loadDelaySeconds": 1, "fillRate": 0.8, "failureCode": 204, ...},
//    "attribution": {"answerDelaySeconds": 2, "conversionData": {"install_status": "Organic"}},
//    "social": {"initDelaySeconds": 0.3}}

#include <cstdint>
#include <string>

namespace ff::sdk {

// How the full-screen test ads end when nobody taps them.
enum class OverlayAnswer {
    WatchToEnd,  // close as soon as the countdown ends (the reward is earned)
    CloseEarly,  // close before the countdown ends (no reward)
    None,        // wait for a tap
};

struct TestMediationConfig {
    double initDelaySeconds = 0.5;   // engine real seconds until the SDK reports it is up
    double loadDelaySeconds = 1.0;   // per load
    double fillRate = 1.0;           // 0..1: share of loads that find an ad
    int failureCode = 204;           // reported by a load without fill
    double displayFailRate = 0.0;    // 0..1: share of shows that fail to display
    double interstitialSeconds = 5;  // countdown before an interstitial may be closed
    double rewardedSeconds = 15;     // length of a rewarded video
    double revenue = 0.012;          // US dollars per full-screen impression
    double bannerRevenue = 0.0004;   // US dollars per banner impression
    bool rewardAfterHidden = false;  // the reward callback follows the hidden one
    // Unanswered overlays: headless runs answer by `headlessAnswer`; windows wait for a tap
    // unless `answerInWindow` is set (autoplay in a window).
    OverlayAnswer headlessAnswer = OverlayAnswer::WatchToEnd;
    bool answerInWindow = false;
    double closeEarlyAfterSeconds = 1;  // for CloseEarly
    uint32_t seed = 1;                  // fill and display-failure draws
};

struct TestAttributionConfig {
    double answerDelaySeconds = 2;  // engine real seconds after Start
    bool answers = true;            // false: the SDK stays silent (the kit's time-out decides)
    bool fails = false;             // answer with a failure instead of data
    // Compact JSON text of the conversion data.
    std::string conversionJson = R"({"install_status":"Organic"})";
    std::string attributionId = "test-attribution-id";
};

struct TestSocialConfig {
    double initDelaySeconds = 0.3;
};

struct TestSdkConfig {
    TestMediationConfig mediation;
    TestAttributionConfig attribution;
    TestSocialConfig social;

    // <Data>/test_sdks.json; defaults when absent or broken (logged).
    static TestSdkConfig LoadDefault();
    static TestSdkConfig LoadFile(const std::string& path);
    static std::string DefaultPath();
};

}  // namespace ff::sdk
