// The program's start-up as a player's first launch runs it: the framework configuration, the
// services over the desktop Java stand-ins and the game scene, headless. Two launches with the
// same seed, touches and remote configuration must leave the same settings, analytics records
// and log lines; the answers of the Java side arrive on the engine's clock, so how fast the
// machine runs does not matter.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/Program.h"
#include "App/Scene/GameScene.h"
#include "Core/FrameworkConfig.h"
#include "Platform/Android/Android.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/UI.h"
#include "Support/PastTheTutorial.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(
              (fs::temp_directory_path() / ("figforge-" + name + "-" + std::to_string(::getpid())))
                  .string()) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    }

  private:
    std::string path_;
};

// What a launch leaves behind, in a form two launches can be compared by.
struct RunRecord {
    std::vector<std::string> logLines;      // "[type] message"
    std::vector<std::string> settings;      // "key=value", by key
    std::vector<nlohmann::json> analytics;  // both analytics files' records, times taken out
};

std::vector<std::string> ReadSettingsFile(const std::string& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<cannot open " + path + ">"};
    }
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM settings ORDER BY key", -1, &query,
                       nullptr);
    while (query && sqlite3_step(query) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))) +
                       "=" + reinterpret_cast<const char*>(sqlite3_column_text(query, 1)));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::vector<nlohmann::json> ReadRecordsWithoutTimes(const std::string& path) {
    std::vector<nlohmann::json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object()) record.erase("time");
        records.push_back(std::move(record));
    }
    return records;
}

// One launch of the program on `dataDir`: taps through a level and runs `frames` frames.
RunRecord Launch(const std::string& dataDir, int frames) {
    RunRecord record;
    ff::Directories::Configure(dataDir);
    std::string error;
    auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
    EXPECT_TRUE(store) << error;
    ff::Settings::UseBackend(std::move(store));
    test_support::MarkTutorialDone();
    ff::sdk::GameAnalytics::Install(nullptr);
    ff::android::Java::SetBridge(nullptr);  // a fresh Java side, as a new process has
    ff::SceneManager::Reset();
    {
        ff::Connection logged = ff::Debug::SubscribeLogMessages([&](const std::string& message,
                                                                    const std::string&,
                                                                    ff::LogType type) {
            record.logLines.push_back(std::string("[") + ff::LogTypeName(type) + "] " + message);
        });
        std::string startError;
        ff::app::ProgramOptions options;
        options.seed = 21;
        auto program = ff::app::Program::Start(options, startError);
        EXPECT_TRUE(program) << startError;
        ff::Engine& engine = program->engine();
        engine.RunFrames(2);
        for (const char* button : {"BuyButton", "Phase1NextButton", "Phase2NextButton",
                                   "Phase3NextButton", "WinButton"}) {
            ff::GameObject* object = engine.scene().Find(button);
            if (!object) continue;
            ff::TouchScript script;
            script.Tap(0, object->GetComponent<ff::RectTransform>()->ScreenRect().center());
            ff::Input::PlayScript(script);
            engine.RunFrames(30);
        }
        engine.RunFrames(frames);
        program.reset();
    }
    ff::SceneManager::Reset();
    ff::Settings::UseBackend(nullptr);
    ff::android::Java::SetBridge(nullptr);
    record.settings = ReadSettingsFile(ff::Settings::SettingsFilePath());
    record.analytics = ReadRecordsWithoutTimes(dataDir + "/analytics.jsonl");
    for (auto& crash : ReadRecordsWithoutTimes(dataDir + "/crash_reports.jsonl"))
        record.analytics.push_back(std::move(crash));
    return record;
}

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    int count = 0;
    for (const auto& line : lines) count += line.find(part) != std::string::npos;
    return count;
}

class RepeatableRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        ff::Directories::SetStreamingAssets("");
        Orvane::FrameworkConfig::LoadDefault();
    }
};

TEST_F(RepeatableRunTest, TwoSeededLaunchesWithARemoteConfigurationLeaveTheSameRecords) {
    const std::string remote = R"({"INTERSTITIALS_ACTIVE": "false", "BANNERS_ACTIVE": "true"})";
    TempFolder first("repeat-a"), second("repeat-b");
    first.Write("remote_config.json", remote);
    second.Write("remote_config.json", remote);
    RunRecord a = Launch(first.path(), 600);
    RunRecord b = Launch(second.path(), 600);

    EXPECT_EQ(CountContaining(a.logLines, "remote configuration: 2 values"), 1);
    EXPECT_EQ(CountContaining(a.logLines, "[Error]"), 0);
    EXPECT_FALSE(a.settings.empty());
    EXPECT_FALSE(a.analytics.empty());
    EXPECT_EQ(a.logLines, b.logLines);
    EXPECT_EQ(a.settings, b.settings);
    EXPECT_EQ(a.analytics, b.analytics);
}

// A fresh data folder has no remote configuration of its own: the published values serve, and
// nothing in a first launch is an error.
TEST_F(RepeatableRunTest, AFreshLaunchSeesThePublishedValuesWithinTenSecondsAndLogsNoError) {
    TempFolder data("fresh");
    RunRecord run = Launch(data.path(), 600 - 5 * 30 - 2);
    EXPECT_EQ(CountContaining(run.logLines, "remote configuration: "), 1);
    EXPECT_EQ(CountContaining(run.logLines, "fetch failed"), 0);
    EXPECT_EQ(CountContaining(run.logLines, "[Error]"), 0);
}

TEST_F(RepeatableRunTest, ABrokenFrameworkConfigurationIsOneErrorNamingTheFileAndPlace) {
    TempFolder content("content");
    for (const auto& entry : fs::directory_iterator(FF_TEST_CONTENT_DIR))
        fs::copy(entry.path(), content.path() + "/" + entry.path().filename().string(),
                 fs::copy_options::recursive);
    content.Write("framework_config.json", "{\n  \"consent\": {\"a\": 1},\n  \"ads\" 3\n}\n");
    ff::Directories::SetStreamingAssets(content.path());
    TempFolder data("broken-config");
    RunRecord run = Launch(data.path(), 10);

    // Besides the file's own error, only the consent service says that it cannot ask anyone,
    // and the house-ad service that it has no waterfall source.
    EXPECT_EQ(CountContaining(run.logLines, "[Error]") -
                  CountContaining(run.logLines, "'ConsentConfigNode' is not set up") -
                  CountContaining(run.logLines, "The waterfall source is not set!"),
              1);
    EXPECT_EQ(CountContaining(run.logLines, content.path() + "/framework_config.json:3:9"), 1);
    EXPECT_FALSE(Orvane::FrameworkConfig::HasNode("consent"));  // built-in defaults, no half file
}

}  // namespace
