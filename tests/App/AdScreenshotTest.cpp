// Pictures of the test SDK's ads over the game for the integration guide. Runs only with a
// display and FF_AD_SCREENSHOT_DIR set (the folder the pictures go to); skipped otherwise.
//
//   DISPLAY=:0 FF_AD_SCREENSHOT_DIR=docs ctest -R AdScreenshot

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "App/Program.h"
#include "Consent/SettingsStoreConsentStatusData.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Kit/Velkit.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/PastTheTutorial.h"

namespace {

namespace fs = std::filesystem;

// Settings, the Java bridge and the scenes are process-wide, so the test resets them before the
// program starts and again after the inner block has destroyed it.
TEST(AdScreenshot, InterstitialRewardedAndBannerOverTheGame) {
    const char* out = std::getenv("FF_AD_SCREENSHOT_DIR");
    if (!out || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display and FF_AD_SCREENSHOT_DIR";
    fs::path data = fs::temp_directory_path() / ("ff_ad_shots_" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left over under the same id is cleared
    // first, so no old saves or configs leak in.
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "remote_config.json") << nlohmann::json{
        {"INTERSTITIALS_ACTIVE", "true"},
        {"BANNERS_ACTIVE", "true"},
        {"INTERSTITIAL_AD_TIME_INTERVAL", "0"},
        {"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "OR"}}.dump();
    // Long countdowns: the ads stay up for the picture.
    std::ofstream(data / "test_sdks.json")
        << R"({"mediation": {"interstitialSeconds": 30, "rewardedSeconds": 30, "headlessAnswer": "none"}})";
    ff::Directories::Configure(data.string());
    // Must come before the writes below, which go to whichever backend is in use. The memory
    // backend starts empty.
    ff::Settings::UseBackend(ff::MakeMemorySettings());
    test_support::MarkTutorialDone();
    ff::Settings::SetInt("VELKIT_FIRST_SESSION", 0);
    // 1 is stored as the answer for each consent type, so that no consent popup covers the
    // pictures.
    for (auto type : Orvane::SingleConsentTypes)
        ff::Settings::SetInt(Orvane::SettingsStoreConsentStatusData::StatusKey(type), 1);
    ff::sdk::GameAnalytics::Install(nullptr);
    ff::android::Java::SetBridge(nullptr);
    ff::SceneManager::Reset();
    {
        ff::app::ProgramOptions options;
        options.headless = false;
        std::string error;
        auto program = ff::app::Program::Start(options, error);
        ASSERT_TRUE(program) << error;
        ff::Engine& engine = program->engine();
        auto run = [&](int frames) { engine.RunFrames(frames); };
        auto shot = [&](const char* name) {
            bool written = false;
            // written stays false both when the callback reports a failure and when it never
            // comes. It is declared before the connection that refers to it, so it outlives it.
            ff::Connection done = program->runtime().renderer().ScreenshotTaken().Subscribe(
                [&](const std::string&, bool ok) { written = ok; });
            // The picture is asked for two frames ahead and four frames are run, which leaves room
            // for the file to be written before the check.
            program->runtime().renderer().RequestScreenshot((fs::path(out) / name).string(),
                                                            ff::Time::FrameCount() + 2);
            run(4);
            EXPECT_TRUE(written) << name;
        };
        // Stops as soon as an interstitial is ready and gives up after 1200 frames; the assertion
        // below tells the two endings apart.
        for (int i = 0; i < 60 * 20 && !kit::Velkit::IsInterstitialReady("FightEnd"); ++i) run(1);
        ASSERT_TRUE(kit::Velkit::IsInterstitialReady("FightEnd"));
        run(60);
        shot("ad_banner.png");

        InGameAdsManager::Instance()->ShowFightEndInter(
            "FightEnd", [] {}, [] {});
        run(90);
        ASSERT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
        shot("ad_interstitial.png");
        // The 30-second countdown is still running after these few frames, so the overlay's object
        // is destroyed directly. Otherwise the interstitial could still be the current overlay
        // when the rewarded picture is taken.
        ff::Destroy(ff::sdk::TestAdOverlay::Current()->gameObject());
        run(2);

        for (int i = 0; i < 60 * 10 && !kit::Velkit::IsRewardedReady("x"); ++i) run(1);
        InGameAdsManager::Instance()->WatchRewardAd(
            "GetCurrencyMultiplierRewarded", [] {}, [] {}, [] {});
        run(120);
        ASSERT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
        shot("ad_rewarded.png");
    }
    // Runs after the block's end, when the program is already gone and no longer uses the scenes
    // or the settings backend.
    ff::SceneManager::Reset();
    ff::Settings::UseBackend(nullptr);
    ff::android::Java::SetBridge(nullptr);
    fs::remove_all(data);
}

}  // namespace
