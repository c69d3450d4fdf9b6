// The autoplay bot plays the real game headless from a fresh install through touches alone,
// the tutorial's levels first, with and without the framework and its test ads; two runs with
// the same seed give the same lines.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>

#include "App/Autoplay.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct Played {
    std::vector<std::string> lines;
    std::string stuck;
    int fullScreenAdsShown = 0;
};

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override { ff::Debug::SetStandardErrorEnabled(true); }

    // A fresh data folder per run, as a first launch; `testSdks` is its test_sdks.json.
    Played Play(int levels, bool withFramework, const std::string& testSdks = {},
                std::function<void(const std::string&)> afterLine = {}) {
        const std::string dataDir =
            (fs::temp_directory_path() / ("figforge-autoplay-" + std::to_string(::getpid())))
                .string();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        if (!testSdks.empty()) std::ofstream(dataDir + "/test_sdks.json") << testSdks;
        Played played;
        std::atomic<int> shown = 0;
        ff::Connection ads = ff::Debug::SubscribeLogMessages(
            [&](const std::string& message, const std::string&, ff::LogType) {
                if (message.starts_with("ad decision: ") &&
                    message.find(" shown: ") != std::string::npos &&
                    message.find("banner") == std::string::npos)
                    ++shown;
            });
        {
            ProgramRun run(dataDir, false, true, withFramework);  // a new player's, tutorial first
            played.stuck = ff::app::RunAutoplay(
                run.engine(), {.levels = levels, .line = [&](const std::string& l) {
                                   played.lines.push_back(l);
                                   if (afterLine) afterLine(l);
                               }});
        }
        played.fullScreenAdsShown = shown;
        fs::remove_all(dataDir);
        return played;
    }
};

// One line per play: the level as the screen counts it, one more after each win, and the plays
// counted so far.
void ExpectLevelLines(const std::vector<std::string>& lines, size_t plays) {
    ASSERT_EQ(lines.size(), plays);
    const std::regex form(
        R"(autoplay: level ([1-9]\d*) (win|loss) gold \d+ rank [1-9]\d* play ([1-9]\d*))");
    int level = 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
        EXPECT_EQ(m[1], std::to_string(level)) << lines[i];
        EXPECT_EQ(m[3], std::to_string(i + 1)) << lines[i];
        if (m[2] == "win") ++level;
    }
}

TEST_F(AutoplayTest, PlaysLevelsThroughTouchesAndRepeatsWithTheSameSeed) {
    struct Case {
        const char* name;
        bool withFramework;
        int levels;
    };
    // With the framework the first interstitial comes after 90 s of play: eight levels reach
    // it and the repairs after losses bring rewarded videos.
    for (const Case& c : {Case{"without the framework", false, 4},
                          Case{"with the framework and its test ads", true, 8}}) {
        SCOPED_TRACE(c.name);
        const Played first = Play(c.levels, c.withFramework);
        ASSERT_EQ(first.stuck, "");
        ExpectLevelLines(first.lines, c.levels);
        if (c.withFramework) {
            EXPECT_GT(first.fullScreenAdsShown, 0);
        }
        const Played again = Play(c.levels, c.withFramework);
        EXPECT_EQ(again.stuck, "");
        EXPECT_EQ(again.lines, first.lines);
    }
}

// In a window nobody answers the test ads for the player: the bot closes an interstitial once
// it may and a video once it has played, as a player does.
TEST_F(AutoplayTest, ClosesFullScreenAdsThatWaitForATouch) {
    const Played played = Play(8, true, R"({"mediation": {"headlessAnswer": "none"}})");
    EXPECT_EQ(played.stuck, "");
    ExpectLevelLines(played.lines, 8);
    EXPECT_GT(played.fullScreenAdsShown, 0);
}

// An ad that never lets the player go: the bot stops and names the ad it waited for.
TEST_F(AutoplayTest, AStopNamesTheAdThatStayedUp) {
    const Played played =
        Play(4, true, R"({"mediation": {"headlessAnswer": "none", "interstitialSeconds": 1e6}})");
    EXPECT_GT(played.fullScreenAdsShown, 0);
    EXPECT_NE(played.stuck.find(": waited for a test interstitial to close: the game shows "),
              std::string::npos)
        << played.stuck;
    EXPECT_NE(played.stuck.find("a test interstitial is up and cannot be closed yet"),
              std::string::npos)
        << played.stuck;
}

TEST_F(AutoplayTest, StopsAtTheFirstLineLoggedAtErrorLevel) {
    const Played played = Play(3, false, {}, [](const std::string& line) {
        if (line.starts_with("autoplay: level 1 ")) ff::Debug::LogError("a broken save");
    });
    EXPECT_EQ(played.lines.size(), 1u);
    EXPECT_EQ(played.stuck, "level 2, play 2: an error was logged: Error: a broken save");
}

}  // namespace
