/*
 * Runs the desktop analytics backend against a real file and reads back what it wrote. A backend
 * is installed behind the static GameAnalytics calls, Initialize opens the way for events, and
 * each event logged after that becomes one JSON object on its own line. Because the installed
 * backend is global, every test has to take it out again when it ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Debug.h"
#include "Platform/Sdk/GameAnalytics.h"

namespace {

namespace fs = std::filesystem;
using ff::sdk::GameAnalytics;

class GameAnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the folder, so TearDown must empty it.
        dir = fs::temp_directory_path() / ("ff-sdk-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "analytics.jsonl").string();
    }
    void TearDown() override {
        // Takes the backend out before its folder is deleted.
        GameAnalytics::Install(nullptr);
        fs::remove_all(dir);
    }
    // A line that is not valid JSON makes parse throw, which fails the test; a missing file gives
    // an empty list.
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    fs::path dir;
    std::string path;
};

TEST_F(GameAnalyticsTest, EventsAfterInitializeAreAppendedAsTypedJsonLines) {
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // backend is used.
    std::ofstream(path) << R"({"source":"kit","event":"ad_shown"})"
                        << "\n";  // the kit's line stays
    GameAnalytics::Install(ff::sdk::MakeDesktopGameAnalytics(path));
    GameAnalytics::LogEvent("too_early");  // the SDK is not up yet: dropped
    ASSERT_TRUE(GameAnalytics::Initialize());
    EXPECT_TRUE(GameAnalytics::Initialize());  // once per launch; later calls change nothing
    GameAnalytics::LogEvent("level_start", {{"level_id", int64_t{4}}});
    GameAnalytics::LogEvent("maker", {{"maker_name", std::string("Bot")}, {"ratio", 0.5}});

    auto lines = Lines();
    // The kit's line plus two events: the early one was dropped and the second Initialize wrote
    // nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["source"], "kit");
    EXPECT_EQ(lines[1]["source"], "game_analytics");
    EXPECT_EQ(lines[1]["event"], "level_start");
    EXPECT_TRUE(lines[1]["parameters"]["level_id"].is_number_integer());
    EXPECT_EQ(lines[1]["parameters"]["level_id"], 4);
    EXPECT_EQ(lines[2]["parameters"]["maker_name"], "Bot");
    EXPECT_DOUBLE_EQ(lines[2]["parameters"]["ratio"].get<double>(), 0.5);
    EXPECT_TRUE(lines[2].contains("time"));
}

TEST_F(GameAnalyticsTest, UnwritableFileFailsToStartAndDropsEvents) {
    ff::Debug::SetStandardErrorEnabled(false);
    // The parent folder does not exist, so the file cannot be opened; the check below shows that
    // the backend does not create it either.
    GameAnalytics::Install(
        ff::sdk::MakeDesktopGameAnalytics((dir / "missing" / "a.jsonl").string()));
    EXPECT_FALSE(GameAnalytics::Initialize());
    EXPECT_FALSE(GameAnalytics::IsInitialized());
    GameAnalytics::LogEvent("level_start");
    EXPECT_FALSE(fs::exists(dir / "missing"));
    ff::Debug::SetStandardErrorEnabled(true);
}

}  // namespace
