// The kit under real play: the program started with its framework services as figforge starts
// it, headless and seeded, on a data folder of its own, and the autoplay bot playing levels
// through touches. What analytics.jsonl and the decision log hold afterwards is checked
// against what the bot played.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/Autoplay.h"
#include "App/Program.h"
#include "Consent/SettingsStoreConsentStatusData.h"
#include "Kit/Velkit.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> ReadRecords(const fs::path& path) {
    std::vector<json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto record = json::parse(line, nullptr, false);
        if (record.is_object()) records.push_back(std::move(record));
    }
    return records;
}

// A record's field, or null when the record has none: reading a missing key of a const
// document is undefined, and a record without it must fail the test, not the process.
const json& Field(const json& record, const char* key) {
    static const json missing;
    if (!record.is_object()) return missing;
    auto it = record.find(key);
    return it == record.end() ? missing : *it;
}

std::vector<json> Events(const std::vector<json>& records, const std::string& prefix = "") {
    std::vector<json> out;
    for (const auto& record : records)
        if (record.value("type", "") == "event" &&
            record.value("name", "").compare(0, prefix.size(), prefix) == 0)
            out.push_back(record);
    return out;
}

struct Played {
    std::vector<std::string> lines;      // the bot's, one per level
    std::vector<std::string> decisions;  // "ad decision: ..." lines, in order
    std::string stuck;
};

class KitAutoplayE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("figforge-kit-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        ff::Directories::SetStreamingAssets("");
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }

    // Stores every consent answer but the analytics one as granted, so that no popup asks.
    void StoreConsents(bool analyticsGranted) {
        using Orvane::ConsentType;
        for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Profiling,
                                 ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier})
            ff::Settings::SetInt(Orvane::SettingsStoreConsentStatusData::StatusKey(type), 1);
        ff::Settings::SetInt(
            Orvane::SettingsStoreConsentStatusData::StatusKey(ConsentType::Analytics),
            analyticsGranted ? 1 : 2);
    }

    // One launch of the program on `data`, the bot playing `levels` levels. `before` runs on
    // the open settings store before the services start. `between` runs after the levels,
    // with the program still up.
    Played Play(int levels, const std::function<void()>& before = {},
                const std::function<void(ff::Engine&)>& between = {}) {
        Played played;
        ff::Directories::Configure(data.string());
        std::string error;
        auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
        EXPECT_TRUE(store) << error;
        if (!store) return played;
        ff::Settings::UseBackend(std::move(store));
        if (before) before();
        ff::sdk::GameAnalytics::Install(nullptr);
        ff::android::Java::SetBridge(nullptr);  // a fresh Java side, as a new process has
        ff::SceneManager::Reset();
        ff::Connection decisions = ff::Debug::SubscribeLogMessages(
            [&](const std::string& message, const std::string&, ff::LogType) {
                if (auto at = message.find("ad decision: "); at != std::string::npos)
                    played.decisions.push_back(message.substr(at));
            });
        {
            ff::app::ProgramOptions options;
            options.seed = 7;
            auto program = ff::app::Program::Start(options, error);
            EXPECT_TRUE(program) << error;
            if (program) {
                played.stuck = ff::app::RunAutoplay(
                    program->engine(), {.levels = levels, .line = [&](const std::string& l) {
                                            played.lines.push_back(l);
                                        }});
                if (between) between(program->engine());
            }
        }
        decisions.Disconnect();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        ff::android::Java::SetBridge(nullptr);
        return played;
    }

    std::vector<json> Analytics() const { return ReadRecords(data / "analytics.jsonl"); }

    double StoredLifetimeRevenue() {
        std::string error;
        ff::Directories::Configure(data.string());
        auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
        EXPECT_TRUE(store) << error;
        if (!store) return -1;
        ff::Settings::UseBackend(std::move(store));
        std::string text = ff::Settings::GetString("VK_LIFETIME_REVENUE");
        ff::Settings::UseBackend(nullptr);
        return text.empty() ? 0 : std::stod(text);
    }

    fs::path data;
};

// The full-screen ads the decision log says were shown, as "<type> <placement>".
std::vector<std::string> ShownFullScreen(const std::vector<std::string>& decisions) {
    std::vector<std::string> shown;
    for (const std::string& line : decisions) {
        // ad decision: <type> <placement> <outcome>: <reason>
        std::istringstream words(line.substr(std::string("ad decision: ").size()));
        std::string type, placement, outcome;
        words >> type >> placement >> outcome;
        if (type != "banner" && outcome == "shown:") shown.push_back(type + " " + placement);
    }
    return shown;
}

TEST_F(KitAutoplayE2ETest, TenLevelsLeaveTheirLevelEventsInOrderAndEveryShownAdItsEventsAndReason) {
    const Played played = Play(10);  // a fresh install: the bot answers the consent popup
    ASSERT_EQ(played.stuck, "") << testing::PrintToString(played.lines);
    ASSERT_EQ(played.lines.size(), 10u);
    const std::vector<json> records = Analytics();
    ASSERT_FALSE(records.empty());
    // The first level starts before the popup is answered; it waited and came after it.
    EXPECT_EQ(records.front().value("type", ""), "consent");
    EXPECT_EQ(records.front().value("granted", false), true);

    // Level events: a start of the level, then its end; a win moves on to the next level, a
    // loss plays the same level again. The results are the bot's.
    std::vector<std::string> results;
    int started = -1, expectedNext = 0;
    for (const json& event : Events(records, "level_")) {
        const std::string name = Field(event, "name").get<std::string>();
        const int level = Field(Field(event, "params"), "level_id").get<int>();
        if (name == "level_start") {
            EXPECT_EQ(level, expectedNext) << "a start of the wrong level";
            started = level;
            continue;
        }
        ASSERT_EQ(level, started) << name << " of a level that did not start";
        results.push_back(name == "level_complete" ? "win" : "loss");
        expectedNext = name == "level_complete" ? level + 1 : level;
        started = -1;
    }
    ASSERT_EQ(results.size(), played.lines.size());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_NE(played.lines[i].find(" " + results[i] + " "), std::string::npos)
            << played.lines[i] << " but the events say " << results[i];

    // Every display event is an ad the decision log says was shown, in the same order; each
    // mediated one brings its paid impression twice.
    std::vector<std::string> displayed;
    std::map<std::string, int> impressions;  // by placement
    const std::vector<json> events = Events(records);
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string name = Field(events[i], "name").get<std::string>();
        const json& params = Field(events[i], "params");
        if (name == "ad") {
            displayed.push_back(Field(params, "ad_type").get<std::string>() + " " +
                                Field(params, "ad_location").get<std::string>());
            if (Field(params, "ad_type") ==
                "rewarded") {  // a video's display names it as a video too
                ASSERT_LT(i + 1, events.size());
                EXPECT_EQ(Field(events[i + 1], "name"), "ad_video");
                EXPECT_EQ(Field(Field(events[i + 1], "params"), "ad_location"),
                          Field(params, "ad_location"));
            }
        }
        if (name == "ad_impression" || name == "custom_ad_impression")
            ++impressions[Field(params, "ad_format").get<std::string>()];
    }
    const std::vector<std::string> shown = ShownFullScreen(played.decisions);
    ASSERT_FALSE(shown.empty()) << "ten levels show ads with the published switches";
    EXPECT_EQ(displayed, shown);
    std::map<std::string, int> mediated;
    for (const std::string& line : played.decisions)
        if (line.find(" shown: mediated") != std::string::npos)
            for (const std::string& ad : ShownFullScreen({line}))
                mediated[ad.substr(ad.find(' ') + 1)] += 2;
    for (const auto& [placement, count] : mediated)
        EXPECT_EQ(impressions[placement], count) << placement;
}

// Each threshold of lifetime revenue is reported once per installation: a restart walks over
// the thresholds passed before without sending them again, and sends the new ones.
TEST_F(KitAutoplayE2ETest, RevenueThresholdsAreCrossedOncePerInstallationAcrossRestarts) {
    std::ofstream(data / "test_sdks.json")
        << json{{"mediation", {{"revenue", 0.15}, {"bannerRevenue", 0.001}}}}.dump();
    auto sumOfImpressions = [&] {
        double sum = 0;
        for (const json& e : Events(Analytics(), "ad_impression"))
            sum += Field(Field(e, "params"), "value").get<double>();
        return sum;
    };
    auto thresholdEvents = [&] {
        std::map<std::string, int> counts;
        for (const json& e : Events(Analytics(), "ad_revenue_over_"))
            ++counts[Field(e, "name").get<std::string>()];
        return counts;
    };
    const std::pair<double, const char*> floors[] = {
        {0.1, "ad_revenue_over_0_1"}, {0.2, "ad_revenue_over_0_2"}, {0.3, "ad_revenue_over_0_3"},
        {0.4, "ad_revenue_over_0_4"}, {0.5, "ad_revenue_over_0_5"}, {1.0, "ad_revenue_over_1"},
        {2.0, "ad_revenue_over_2"}};

    std::vector<double> revenueAfterRun;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const Played played = Play(2);
        ASSERT_EQ(played.stuck, "");
        const double revenue = StoredLifetimeRevenue();
        EXPECT_NEAR(revenue, sumOfImpressions(), 1e-9) << "every paid impression counts, once";
        revenueAfterRun.push_back(revenue);
        const auto counts = thresholdEvents();
        for (const auto& [floor, name] : floors)
            EXPECT_EQ(counts.count(name) ? counts.at(name) : 0, revenue > floor ? 1 : 0) << name;
    }
    // The runs did cross thresholds of their own, so the restarts were put to the test.
    EXPECT_GT(revenueAfterRun[0], 0.1);
    EXPECT_GT(revenueAfterRun[2], revenueAfterRun[0]);
}

TEST_F(KitAutoplayE2ETest, WithAnalyticsDeniedNoGameOrAdEventReachesTheFile) {
    const Played played = Play(3, [&] { StoreConsents(false); });
    ASSERT_EQ(played.stuck, "");
    ASSERT_FALSE(ShownFullScreen(played.decisions).empty()) << "ads were shown all the same";
    const std::vector<json> records = Analytics();
    ASSERT_FALSE(records.empty());
    for (const json& record : records) {
        const std::string type = record.value("type", "");
        EXPECT_NE(type, "event") << record.dump();
        EXPECT_NE(type, "user_property") << record.dump();
    }
}

TEST_F(KitAutoplayE2ETest, TheWindowComingBackFromTheBackgroundReachesTheKitOnce) {
    int backFromBackground = 0;
    ff::Connection watch =
        kit::Velkit::BackFromBackgroundEvent().Subscribe([&] { ++backFromBackground; });
    Play(
        0, [&] { StoreConsents(true); },
        [&](ff::Engine& engine) {
            ff::Application::SetPaused(true);
            engine.RunFrames(3);
            EXPECT_EQ(backFromBackground, 0) << "pausing raises nothing";
            ff::Application::SetPaused(false);
            engine.RunFrames(3);
        });
    EXPECT_EQ(backFromBackground, 1);
}

}  // namespace
