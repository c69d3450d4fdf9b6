#include "Core/FrameworkConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Logger/LoggerTestSupport.h"

namespace Orvane {
namespace {

using testing::EngineLogCapture;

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
        EXPECT_TRUE(node->is_object()) << key;
    }
    EXPECT_EQ(FrameworkConfig::GetNode("CrossPromo")->value("maximumConcurrentDownloads", 0), 3);
    EXPECT_EQ(FrameworkConfig::GetNode("CoreAssets")->value("timeout", 0), 60000);
    EXPECT_EQ(FrameworkConfig::GetNode("no such node"), nullptr);
}

TEST_F(FrameworkConfigTest, MalformedTextIsRefusedWithFileLineAndColumnAndKeepsTheOldNodes) {
    ASSERT_TRUE(FrameworkConfig::LoadText(R"({"ads": {"x": 1}})").ok);
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\n  \"ads\": {\"x\": 1},\n  \"consent\": {\"y\": }\n}",
         "config.json:3:20: malformed framework configuration: syntax error while parsing value"},
        {"[1, 2]",
         "config.json: the framework configuration must be a JSON object keyed by node "
         "name, not array."},
        {R"({"ads": {}, "ads": {"x": 2}})",
         "config.json: the node 'ads' appears more than once; keep one of them."},
        {"", "config.json:1:1: malformed framework configuration"},
    };
    for (const Case& c : cases) {
        auto result = FrameworkConfig::LoadText(c.text, "config.json");
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
        EXPECT_EQ(log.CountContaining(c.error), 1u) << c.error;
    }
    ASSERT_NE(FrameworkConfig::GetNode("ads"), nullptr);
    EXPECT_EQ(FrameworkConfig::GetNode("ads")->value("x", 0), 1);
}

TEST_F(FrameworkConfigTest, AMissingFileIsAnErrorThatNamesIt) {
    auto path = std::filesystem::temp_directory_path() / "no_such_framework_config.json";
    auto result = FrameworkConfig::LoadFile(path.string());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path.string()), std::string::npos);
}

TEST_F(FrameworkConfigTest, NodesCanBeSetAndRemoved) {
    FrameworkConfig::SetNode("consent", std::make_shared<nlohmann::json>(nlohmann::json{{"a", 1}}));
    EXPECT_TRUE(FrameworkConfig::HasNode("consent"));
    FrameworkConfig::SetNode("consent", nullptr);
    EXPECT_FALSE(FrameworkConfig::HasNode("consent"));
}

}  // namespace
}  // namespace Orvane
