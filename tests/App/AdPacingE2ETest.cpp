// The game's ads end to end: the real program headless with the framework services as it
// starts them, the test SDKs with the knobs of test_sdks.json and the remote switches of
// remote_config.json in the data folder. Requests go through InGameAdsManager as gameplay
// makes them; the decision log says what was decided.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/Program.h"
#include "Game/Fenmoor/AdManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Kit/Mechanisms.h"
#include "Kit/Velkit.h"
#include "Platform/Android/Android.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Sdk/TestSdks.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/PastTheTutorial.h"

namespace {

namespace fs = std::filesystem;

// Both ad kinds are on, with a 60-second interval and a frequency of 1. The values are strings,
// numbers and booleans included; tests that replace one should keep that form.
nlohmann::json DefaultRemote() {
    return {{"INTERSTITIALS_ACTIVE", "true"},
            {"BANNERS_ACTIVE", "true"},
            {"INTERSTITIAL_AD_TIME_INTERVAL", "60"},
            {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "1"},
            {"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "AND"},
            {"RV_RESET_INT_QUE", "false"}};
}

// Runs one whole program per test. `remote` and `mediation` are written to files by Launch, so a
// test must change them before that call; later changes do not reach the program.
class AdPacingE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's data.
        data_ = fs::temp_directory_path() /
                ("ff_ads_e2e_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        fs::create_directories(data_);
        // The run lengths in the tests rest on these: an interstitial lasts 2 seconds and a
        // rewarded video 3, so runs of 3 and 5 seconds see them closed.
        mediation["interstitialSeconds"] = 2;
        mediation["rewardedSeconds"] = 3;
        mediation["loadDelaySeconds"] = 0.5;
    }
    void TearDown() override {
        // The program goes first, while the settings backend and the log subscription it may use
        // on its way out are still in place.
        program_.reset();
        logged_.Disconnect();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        ff::android::Java::SetBridge(nullptr);
        std::error_code ignored;
        fs::remove_all(data_, ignored);
    }

    // Starts the program and runs until the kit's ads are up.
    void Launch() {
        std::ofstream(data_ / "remote_config.json") << remote.dump();
        std::ofstream(data_ / "test_sdks.json") << nlohmann::json{{"mediation", mediation}}.dump();
        ff::Directories::Configure(data_.string());
        // The memory store must be installed before the two settings below are written, or they
        // would go to another backend. It also keeps tests from sharing saved state.
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        ff::Settings::SetInt("VELKIT_FIRST_SESSION", 0);
        ff::sdk::GameAnalytics::Install(nullptr);
        ff::android::Java::SetBridge(nullptr);
        ff::SceneManager::Reset();
        // Subscribed before the program starts, so that decisions made during start-up are
        // collected too.
        logged_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& message, const std::string&, ff::LogType) {
                if (message.find("ad decision: ") != std::string::npos)
                    decisions.push_back(message);
            });
        ff::app::ProgramOptions options;
        options.seed = 3;
        std::string error;
        program_ = ff::app::Program::Start(options, error);
        ASSERT_TRUE(program_) << error;
        ASSERT_TRUE(RunUntil([] { return kit::Velkit::InitializationComplete(); }, 30))
            << "the kit's ads did not start";
    }
    template <class F>
    bool RunUntil(F done, double seconds) {
        // Steps at 60 frames to the second, so a limit of 30 allows 1800 steps. The condition is
        // tested before each step and once more at the end, so one met by the last step still
        // counts.
        for (int i = 0; i < seconds * 60 && !done(); ++i) program_->engine().Step();
        return done();
    }
    void RunSeconds(double seconds) {
        program_->engine().RunFrames(static_cast<int>(seconds * 60));
    }
    // Real seconds until the game clock reaches `gameSeconds`.
    void RunToGameTime(double gameSeconds) {
        // The extra 60 seconds leave room for stretches in which the game clock stands still while
        // frames go on. The result is not checked here.
        RunUntil([&] { return ff::Time::TimeSinceStart() >= gameSeconds; }, gameSeconds + 60);
    }
    bool InterstitialReady() { return kit::Velkit::IsInterstitialReady("FightEnd"); }
    ff::sdk::TestMediationSdk* Sdk() {
        return dynamic_cast<ff::sdk::TestMediationSdk*>(ff::sdk::Sdks::Mediation().get());
    }
    bool LoggedContaining(const std::string& part) const {
        for (const auto& line : decisions)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Counters rather than flags, so that a callback delivered twice shows up as 2.
    struct Outcome {
        int closed = 0, failed = 0, success = 0, skipped = 0;
    };
    // The callbacks keep a reference to `o`, which must therefore outlive the ad. The same holds
    // for Revive.
    void FightEnd(Outcome& o) {
        InGameAdsManager::Instance()->ShowFightEndInter(
            "FightEnd", [&o] { ++o.closed; }, [&o] { ++o.failed; });
    }
    void Revive(Outcome& o) {
        InGameAdsManager::Instance()->WatchRewardAd(
            "GetCurrencyMultiplierRewarded", [&o] { ++o.success; }, [&o] { ++o.skipped; },
            [&o] { ++o.failed; });
    }

    nlohmann::json remote = DefaultRemote();
    nlohmann::json mediation = nlohmann::json::object();
    std::vector<std::string> decisions;
    fs::path data_;
    std::unique_ptr<ff::app::Program> program_;
    ff::Connection logged_;
};

TEST_F(AdPacingE2ETest, FightEndInterstitialStopsTheClockUntilClosedThenTheIntervalHoldsTheNext) {
    Launch();
    RunToGameTime(91);  // no interstitial in the first 90 game seconds of a run
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }, 10));
    ASSERT_TRUE(kit::BannerMechanism::BannerOnScreen()) << "BANNERS_ACTIVE puts the banner up";

    Outcome o;
    FightEnd(o);
    ASSERT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
    EXPECT_EQ(ff::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(ff::Audio::IsPaused());
    EXPECT_FALSE(kit::BannerMechanism::BannerOnScreen()) << "the banner steps aside";
    double gameTime = ff::Time::TimeSinceStart();
    // Half of the 2-second ad: the engine goes on stepping while the game clock must not move.
    RunSeconds(1);
    EXPECT_EQ(ff::Time::TimeSinceStart(), gameTime) << "the game clock stands still";
    EXPECT_EQ(o.closed, 0);
    // Makes 3 seconds in all, past the end of the ad.
    RunSeconds(2);
    EXPECT_EQ(o.closed, 1);
    EXPECT_EQ(o.failed, 0);
    EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(ff::Audio::IsPaused());
    EXPECT_TRUE(kit::BannerMechanism::BannerOnScreen()) << "and comes back";
    EXPECT_TRUE(LoggedContaining("ad decision: interstitial FightEnd shown:"));

    // Right after: the minimum interval skips it, and the caller carries on at once.
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }, 10));
    Outcome next;
    FightEnd(next);
    // Closed is reported although nothing was shown, and before the call returns, so gameplay
    // waiting on it is not held up.
    EXPECT_EQ(next.closed, 1);
    EXPECT_EQ(ff::sdk::TestAdOverlay::Current(), nullptr);
    EXPECT_TRUE(LoggedContaining("ad decision: interstitial FightEnd skipped: minimum interval"));
}

TEST_F(AdPacingE2ETest, FrequencyCounterLetsEverySecondOpportunityThrough) {
    // Under OR either rule alone can let an ad through. The interval of 1000 seconds keeps the
    // time rule out, leaving the counter to decide: opportunity 1 of 2 is skipped and 2 of 2 is
    // shown.
    remote["INTERSTITIAL_AD_FREQUENCY_INTERVAL"] = "2";
    remote["INTERSTITIAL_AD_INTERVAL_DEPENDENCY"] = "OR";  // the time rule must not pass it
    remote["INTERSTITIAL_AD_TIME_INTERVAL"] = "1000";
    Launch();
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }, 10));
    Outcome first;
    FightEnd(first);
    EXPECT_EQ(first.closed, 1) << "skipped: counter 1";
    EXPECT_TRUE(LoggedContaining("skipped: minimum interval"));
    EXPECT_TRUE(LoggedContaining("frequency counter 1 of every 2"));
    Outcome second;
    FightEnd(second);
    EXPECT_EQ(second.closed, 0) << "shown: counter 2";
    EXPECT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
    RunSeconds(3);
    EXPECT_EQ(second.closed, 1);
}

TEST_F(AdPacingE2ETest, ReviveIsPaidOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* answer;
        bool rewardAfterHidden;
        // The second case delivers the reward after the video is hidden, which must still count as
        // watched and not as skipped.
        int success, skipped;
    } cases[] = {{"watch", false, 1, 0}, {"watch", true, 1, 0}, {"close", false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case needs its own program and folder, so the fixture is cycled by hand; the
        // framework's own TearDown then cleans up after the last case.
        TearDown();
        SetUp();
        mediation["headlessAnswer"] = c.answer;
        mediation["rewardAfterHidden"] = c.rewardAfterHidden;
        Launch();
        ASSERT_TRUE(RunUntil([] { return kit::Velkit::IsRewardedReady("x"); }, 10));
        Outcome o;
        Revive(o);
        EXPECT_EQ(ff::Time::TimeScale(), 0.0f);
        RunSeconds(5);
        EXPECT_EQ(o.success, c.success);
        EXPECT_EQ(o.skipped, c.skipped);
        EXPECT_EQ(o.failed, 0);
        EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
    }
}

// A reward callback that asks for the next video keeps that video's pause and callbacks.
TEST_F(AdPacingE2ETest, AVideoAskedForFromARewardCallbackKeepsItsPauseAndCallbacks) {
    // Shorter than the half second from SetUp, because the second video must be loaded by the time
    // the reward callback asks for it.
    mediation["loadDelaySeconds"] = 0.1;
    Launch();
    ASSERT_TRUE(RunUntil([] { return kit::Velkit::IsRewardedReady("x"); }, 10));
    Outcome first, second;
    InGameAdsManager::Instance()->WatchRewardAd(
        "RepairRewarded",
        [&] {
            ++first.success;
            Revive(second);  // loaded by now: the kit reloads as soon as a video closes
        },
        [&] { ++first.skipped; }, [&] { ++first.failed; });
    ASSERT_TRUE(RunUntil([&] { return first.success == 1; }, 10));
    EXPECT_EQ(first.skipped + first.failed, 0);
    ASSERT_EQ(second.failed, 0);
    // The end of the first video must not restore the time scale that the second has just set to
    // zero.
    EXPECT_EQ(ff::Time::TimeScale(), 0.0f) << "the second video's pause holds";
    RunSeconds(5);
    EXPECT_EQ(second.success, 1);
    EXPECT_EQ(second.skipped, 0);
    EXPECT_EQ(first.success, 1);
    EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
}

TEST_F(AdPacingE2ETest, AFailedShowReachesTheCallerAfterTheRequestNotInsideIt) {
    mediation["displayFailRate"] = 1;
    Launch();
    ASSERT_TRUE(RunUntil([] { return kit::Velkit::IsRewardedReady("x"); }, 10));
    Outcome o;
    Revive(o);
    // Still zero when the request returns, then one after a single frame: a failed show is
    // reported later, so the caller is not re-entered in the middle of its own request.
    EXPECT_EQ(o.failed, 0);
    program_->engine().Step();
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.success + o.skipped, 0);
    EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(LoggedContaining("ad decision: rewarded GetCurrencyMultiplierRewarded failed"));
}

TEST_F(AdPacingE2ETest, LoadsWithoutFillRetryWithGrowingGaps) {
    mediation["fillRate"] = 0;
    mediation["loadDelaySeconds"] = 0.05;
    Launch();
    int start = Sdk()->LoadRequests();
    // Two equal windows of 15 seconds are compared. Constant gaps would give about the same number
    // of loads in both, while growing gaps leave fewer in the second; the lower bound of the first
    // proves that retries happen at all.
    RunSeconds(15);
    int firstWindow = Sdk()->LoadRequests() - start;
    RunSeconds(15);
    int secondWindow = Sdk()->LoadRequests() - start - firstWindow;
    EXPECT_GT(firstWindow, 4);
    EXPECT_LT(secondWindow, firstWindow);
    Outcome o;
    Revive(o);
    EXPECT_EQ(o.failed, 1) << "no video: the caller hears at once and shows its notice";
}

TEST_F(AdPacingE2ETest, DisabledAdsNeverHoldTheGame) {
    Launch();
    // Past the opening 90 seconds and with an ad loaded, so that disabling is the reason left for
    // the skip.
    RunToGameTime(91);
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }, 10));
    kit::Velkit::DisableAds(false);
    Outcome o;
    FightEnd(o);
    EXPECT_EQ(o.closed, 1);
    EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
    EXPECT_EQ(ff::sdk::TestAdOverlay::Current(), nullptr);
    EXPECT_TRUE(LoggedContaining("ad decision: interstitial FightEnd skipped: ads disabled"));
}

TEST_F(AdPacingE2ETest, DefaultSwitchesShowNoInterstitialAndNoBanner) {
    // Holds none of the ad switches, so the program falls back on its built-in defaults.
    remote = nlohmann::json{{"SOME_OTHER_KEY", "1"}};
    Launch();
    // Beyond the first 90 game seconds, so that the skip comes from the switch and not from the
    // opening pause.
    RunToGameTime(95);
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }, 10));
    Outcome o;
    FightEnd(o);
    EXPECT_EQ(o.closed, 1);
    EXPECT_FALSE(kit::BannerMechanism::BannerOnScreen());
    EXPECT_TRUE(LoggedContaining("skipped: INTERSTITIALS_ACTIVE is off"));
    EXPECT_TRUE(LoggedContaining("ad decision: banner - skipped: BANNERS_ACTIVE is off"));
}

}  // namespace
