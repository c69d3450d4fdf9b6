#include "Platform/Android/JsonLinesFile.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace ff::android
