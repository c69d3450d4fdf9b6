#include "Platform/Android/JsonLinesFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Android/BridgeTestUtil.h"

namespace ff::android {
namespace {

// The desktop's analytics and crash-report files stand for servers: they must stay bounded
// however long the game runs, and lose neither whole records nor their order.
TEST(JsonLinesFileTest, AFullFileRotatesKeepingWholeRecordsOfTheNewestFew) {
    test::TempDataDir data;
    test::EngineLogCapture log;
    JsonLinesFile file("analytics.jsonl", data.path(), {.maxBytes = 600, .keep = 2});
    const int records = 100;
    for (int i = 0; i < records; ++i) ASSERT_TRUE(file.Append({{"type", "event"}, {"n", i}}));

    std::vector<int> kept;
    for (const char* name : {"analytics.jsonl.2", "analytics.jsonl.1", "analytics.jsonl"}) {
        EXPECT_LE(std::filesystem::file_size(data.File(name)), 600u) << name;
        for (auto& record : test::ReadJsonLines(data.File(name)))
            kept.push_back(record["n"].get<int>());
    }
    EXPECT_FALSE(std::filesystem::exists(data.File("analytics.jsonl.3")));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), records - 1);
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i], kept[i - 1] + 1);
    EXPECT_TRUE(log.Lines().empty());
}

// Lets this process write files up to `bytes` long while it lives, as a disk that fills would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A write that runs out of room midway leaves no half line for the next record to merge
// with, and neither does a half line found from an earlier run.
TEST(JsonLinesFileTest, EveryRecordIsWholeOrAbsent) {
    test::TempDataDir data;
    test::EngineLogCapture log;
    JsonLinesFile file("analytics.jsonl", data.path());
    ASSERT_TRUE(file.Append({{"n", 1}}));
    std::string before = ReadAll(file.Path());
    {
        FileSizeLimit full(before.size() + 10);
        EXPECT_FALSE(file.Append({{"n", 2}, {"padding", std::string(100, 'x')}}));
    }
    EXPECT_EQ(ReadAll(file.Path()), before) << "the cut-short record is taken back";
    EXPECT_EQ(log.Count({"Cannot append to", "analytics.jsonl"}), 1);

    ASSERT_TRUE(file.Append({{"n", 3}}));
    // A run killed in the middle of a line.
    std::ofstream(file.Path(), std::ios::app | std::ios::binary) << R"({"time":"x","n":)";
    ASSERT_TRUE(file.Append({{"n", 4}}));

    std::vector<int> kept;
    for (auto& record : test::ReadJsonLines(file.Path())) kept.push_back(record["n"].get<int>());
    EXPECT_EQ(kept, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace ff::android
