/*
 * Checks how the framework configuration is loaded from a file or text, split into named nodes and
 * looked up. The configuration is static state shared by the whole process, so the fixture clears
 * it after each test. A load either replaces the nodes or fails with a located message and leaves
 * the earlier nodes in place.
 */
#include "Core/FrameworkConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Logger/LoggerTestSupport.h"

namespace Orvane {
namespace {

using testing::EngineLogCapture;

// Returns -1 when the node or the key is missing, so that a lookup failure shows up as a wrong
// number and not as a crash. The expected values are all positive and cannot be confused with it.
double Number(const std::shared_ptr<const ff::data::Document>& node, std::string_view key) {
    const ff::data::Value* value = node ? node->root.Find(key) : nullptr;
    return value ? value->AsNumber() : -1;
}

class FrameworkConfigTest : public ::testing::Test {
  protected:
    void TearDown() override { FrameworkConfig::Clear(); }
    EngineLogCapture log;
};

TEST_F(FrameworkConfigTest, TheShippedFileHoldsEveryNodeTheServicesRead) {
    auto result = FrameworkConfig::LoadFile(std::string(FF_TEST_CONTENT_DIR) + "/" +
                                            FrameworkConfig::FileName);
    ASSERT_TRUE(result.ok) << result.error;
    for (const char* key : {"consent", "core.default_pp_screen", "core_applicationMetadata", "ads",
                            "CrossPromo", "CrossPromo.Quillo", "CoreAssets", "logger"}) {
        auto node = FrameworkConfig::GetNode(key);
        ASSERT_NE(node, nullptr) << key;
        EXPECT_TRUE(node->root.IsObject()) << key;
        // A node keeps its own key as its root path, which lets later messages name the full path
        // of a field.
        EXPECT_EQ(node->rootPath, key);
    }
    EXPECT_EQ(Number(FrameworkConfig::GetNode("CrossPromo"), "maximumConcurrentDownloads"), 3);
    EXPECT_EQ(Number(FrameworkConfig::GetNode("CoreAssets"), "timeout"), 60000);
    EXPECT_EQ(FrameworkConfig::GetNode("no such node"), nullptr);
}

TEST_F(FrameworkConfigTest, MalformedTextIsRefusedWithFileLineAndColumnAndKeepsTheOldNodes) {
    // This good load comes first so that the end of the test can show it survived each refused
    // one.
    ASSERT_TRUE(FrameworkConfig::LoadText(R"({"ads": {"x": 1}})").ok);
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines and columns count from 1. In the first case the third line is indented by two spaces
    // and its stray brace is the 20th character, hence 3:20. A repeated key is reported where it
    // occurs the second time.
    const Case cases[] = {
        {"{\n  \"ads\": {\"x\": 1},\n  \"consent\": {\"y\": }\n}",
         "config.json:3:20: consent.y: expected a value, got '}'"},
        {"[1, 2]", "config.json:1:1: expected an object keyed by node name, got an array"},
        {R"({"ads": {}, "ads": {"x": 2}})",
         "config.json:1:13: ads: the key repeats (first at line 1, column 2); keep one of them"},
        {R"({"ads": {"x": 1, "x": 2}})", "config.json:1:18: ads.x: the key repeats"},
        {"", "config.json:1:1: expected a value, got the end of the text"},
    };
    for (const Case& c : cases) {
        auto result = FrameworkConfig::LoadText(c.text, "config.json");
        EXPECT_FALSE(result.ok) << c.text;
        // Only the start of the message is compared, so details may follow it. The same text must
        // also reach the log once.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
        EXPECT_EQ(log.CountContaining(c.error), 1u) << c.error;
    }
    ASSERT_NE(FrameworkConfig::GetNode("ads"), nullptr);
    EXPECT_EQ(Number(FrameworkConfig::GetNode("ads"), "x"), 1);
}

TEST_F(FrameworkConfigTest, AMissingFileIsAnErrorThatNamesIt) {
    auto path = std::filesystem::temp_directory_path() / "no_such_framework_config.json";
    auto result = FrameworkConfig::LoadFile(path.string());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path.string()), std::string::npos);
}

TEST_F(FrameworkConfigTest, NodesCanBeSetAndRemoved) {
    FrameworkConfig::SetNode("consent", std::make_shared<ff::data::Document>());
    EXPECT_TRUE(FrameworkConfig::HasNode("consent"));
    // Setting null removes the node; it does not store an empty one.
    FrameworkConfig::SetNode("consent", nullptr);
    EXPECT_FALSE(FrameworkConfig::HasNode("consent"));
}

}  // namespace
}  // namespace Orvane
