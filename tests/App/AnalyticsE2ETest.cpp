// The game's analytics and crash reports end to end: the program with its framework services
// over the desktop stand-ins, headless, on a data folder whose consent answers are stored, so
// that no popup asks. What reaches analytics.jsonl and crash_reports.jsonl follows the stored
// analytics consent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/Program.h"
#include "Consent/SettingsStoreConsentStatusData.h"
#include "Core/FrameworkConfig.h"
#include "Kit/Velkit.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/PastTheTutorial.h"

namespace app_test {

// Throws in every frame, as a faulty component of the game would; outside the anonymous
// namespace so that the stack can name it.
class FaultyComponent final : public ff::Component {
  protected:
    void Update() override;
};
void FaultyComponent::Update() {
    throw std::logic_error("slot 9 of a map of 5");
}

namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> ReadRecords(const std::string& path) {
    std::vector<nlohmann::json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object()) records.push_back(std::move(record));
    }
    return records;
}

std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& records,
                                   const std::string& type) {
    std::vector<nlohmann::json> out;
    for (const auto& record : records)
        if (record.value("type", "") == type) out.push_back(record);
    return out;
}

class AnalyticsE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = (fs::temp_directory_path() / ("figforge-analytics-" + std::to_string(::getpid())))
                      .string();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        ff::Directories::SetStreamingAssets("");
        Orvane::FrameworkConfig::LoadDefault();
        fs::remove_all(dataDir);
    }

    // One launch with the given stored analytics consent (the other types granted), a faulty
    // component in the game scene for one frame, and `frames` frames more; with `showAds`, an
    // interstitial and then a rewarded video of the test mediation SDK, each watched to its end.
    void Launch(Orvane::ConsentStatus analytics, int frames, bool showAds = false) {
        ff::Directories::Configure(dataDir);
        std::string error;
        auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
        ASSERT_TRUE(store) << error;
        ff::Settings::UseBackend(std::move(store));
        test_support::MarkTutorialDone();
        using Orvane::ConsentType;
        for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Profiling,
                                 ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier})
            ff::Settings::SetInt(Orvane::SettingsStoreConsentStatusData::StatusKey(type), 1);
        ff::Settings::SetInt(
            Orvane::SettingsStoreConsentStatusData::StatusKey(ConsentType::Analytics),
            analytics == Orvane::ConsentStatus::Granted ? 1 : 2);
        ff::sdk::GameAnalytics::Install(nullptr);
        ff::android::Java::SetBridge(nullptr);  // a fresh Java side, as a new process has
        ff::SceneManager::Reset();
        {
            ff::app::ProgramOptions options;
            options.seed = 5;
            auto program = ff::app::Program::Start(options, error);
            ASSERT_TRUE(program) << error;
            ff::Engine& engine = program->engine();
            engine.RunFrames(2);
            ff::GameObject* faulty = engine.scene().CreateObject("Faulty");
            faulty->AddComponent<FaultyComponent>();
            engine.RunFrames(1);
            ff::Destroy(faulty);
            engine.RunFrames(frames);
            if (showAds) ShowAds(engine);
        }
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        ff::android::Java::SetBridge(nullptr);
    }
    static void ShowAds(ff::Engine& engine) {
        auto runUntil = [&](auto done, double seconds) {
            for (int frame = 0; frame < seconds * 60 && !done(); ++frame) engine.RunFrames(1);
            return done();
        };
        ASSERT_TRUE(runUntil(
            [] {
                return kit::Velkit::InitializationComplete() &&
                       kit::Velkit::IsInterstitialReady("fight_end");
            },
            40));
        kit::Velkit::ShowInterstitial("fight_end");
        engine.RunFrames(8 * 60);
        ASSERT_TRUE(runUntil([] { return kit::Velkit::IsRewardedReady("revive"); }, 10));
        kit::Velkit::ShowRewarded("revive");
        engine.RunFrames(20 * 60);
    }
    std::vector<nlohmann::json> Analytics() const {
        return ReadRecords(dataDir + "/analytics.jsonl");
    }
    std::vector<nlohmann::json> CrashReports() const {
        return ReadRecords(dataDir + "/crash_reports.jsonl");
    }

    std::string dataDir;
};

TEST_F(AnalyticsE2ETest, WithAnalyticsGrantedTheLevelStartAndTheComponentsStackArrive) {
    Launch(Orvane::ConsentStatus::Granted, 120);
    // The kit's own install event ("no_tablet") goes out beside the game's.
    auto events = OfType(Analytics(), "event");
    std::erase_if(events,
                  [](const nlohmann::json& e) { return e.value("name", "") == "no_tablet"; });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "level_start");
    EXPECT_EQ(events[0]["params"], (nlohmann::json{{"level_id", 0}}));

    auto logs = OfType(CrashReports(), "log");
    ASSERT_FALSE(logs.empty());
    for (const auto& log : logs) {
        const std::string stack = log["message"];
        EXPECT_NE(stack.find("FaultyComponent::Update"), std::string::npos) << stack;
        EXPECT_EQ(stack.find("slot 9"), std::string::npos);  // the condition stays local
    }
}

TEST_F(AnalyticsE2ETest, EveryShownAdReachesTheFileWithItsPaidImpression) {
    Launch(Orvane::ConsentStatus::Granted, 0, true);
    std::vector<std::string> adEvents;
    for (const auto& event : OfType(Analytics(), "event")) {
        const std::string name = event["name"];
        if (name == "level_start" || name == "no_tablet") continue;
        std::string line = name;
        for (const char* key : {"ad_type", "ad_location", "value"})
            if (event["params"].contains(key)) line += " " + event["params"][key].dump();
        adEvents.push_back(line);
    }
    // A rewarded video's fill comes as it loads; each display then brings its paid impression,
    // twice.
    auto position = [&](const std::string& line) {
        return std::find(adEvents.begin(), adEvents.end(), line) - adEvents.begin();
    };
    const auto end = static_cast<long>(adEvents.size());
    const long interstitial = position(R"(ad "interstitial" "fight_end")");
    const long rewarded = position(R"(ad "rewarded" "revive")");
    ASSERT_LT(interstitial, end) << testing::PrintToString(adEvents);
    ASSERT_LT(rewarded, end) << testing::PrintToString(adEvents);
    EXPECT_LT(interstitial, rewarded);
    EXPECT_EQ(adEvents[rewarded + 1], R"(ad_video "revive")");
    EXPECT_LT(position(R"(ad_fill "rewarded")"), rewarded);
    EXPECT_EQ(std::count(adEvents.begin(), adEvents.end(), "ad_impression 0.012"), 2);
    EXPECT_EQ(std::count(adEvents.begin(), adEvents.end(), "custom_ad_impression 0.012"), 2);
}

TEST_F(AnalyticsE2ETest, WithAnalyticsDeniedNoGameOrAdEventNorCrashLogIsRecorded) {
    Launch(Orvane::ConsentStatus::Denied, 120, true);
    auto analytics = Analytics();
    auto consent = OfType(analytics, "consent");
    ASSERT_FALSE(consent.empty());
    EXPECT_EQ(consent.front()["granted"], false);
    EXPECT_TRUE(OfType(analytics, "event").empty()) << analytics.size() << " records";
    for (const auto& record : analytics)  // nor by any other way into the file
        EXPECT_EQ(record.dump().find("level_start"), std::string::npos) << record.dump();
    EXPECT_TRUE(OfType(analytics, "user_property").empty());
    EXPECT_TRUE(OfType(CrashReports(), "log").empty());
}

}  // namespace
}  // namespace app_test
