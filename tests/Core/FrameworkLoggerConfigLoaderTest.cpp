#include "Core/FrameworkLoggerConfigLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Core/FrameworkConfig.h"
#include "Logger/Logger.h"
#include "Logger/LoggerTestSupport.h"

namespace Orvane {
namespace {

using testing::EngineLogCapture;

std::shared_ptr<OutputConfig> Parse(const char* json) {
    auto node = nlohmann::json::parse(json);
    return FrameworkLoggerConfigLoader::ParseNode(&node);
}

TEST(FrameworkLoggerConfigLoaderTest, ReadsOutputMasksAndCategoryRules) {
    auto config = Parse(R"({
        "output": "Console", "typeFilter": ["Warning", "Error"], "disableBuiltInOutput": true,
        "categories": [
            {"category": "Orvane.CrossPromotion", "logTypeFilter": "Error", "minimumPriority": 2},
            {"category": "Orvane", "logTypeFilter": 3}
        ]})");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->outputType, OutputProviderType::Of<ConsoleOutput>());
    EXPECT_EQ(config->typeFilter, Severity::Warning | Severity::Error);
    EXPECT_TRUE(config->disableBuiltInOutput);
    ASSERT_EQ(config->categories.size(), 2u);
    EXPECT_EQ(config->categories[0].category, "Orvane.CrossPromotion");
    EXPECT_EQ(config->categories[0].logTypeFilter, Severity::Error);
    EXPECT_EQ(config->categories[0].minimumPriority, 2u);
    EXPECT_EQ(config->categories[1].logTypeFilter, Severity::Info | Severity::Warning);

    EXPECT_EQ(FrameworkLoggerConfigLoader::ParseNode(nullptr), nullptr);
}

TEST(FrameworkLoggerConfigLoaderTest, FieldsOfTheWrongKindAreNamedAndDefaulted) {
    EngineLogCapture log;
    auto config = Parse(R"({
        "output": "Printer", "typeFilter": ["Loud"], "disableBuiltInOutput": "yes",
        "categories": [{"logTypeFilter": 9, "minimumPriority": -1}, 5]})");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->outputType, OutputProviderType::Of<EngineLogOutput>());
    EXPECT_EQ(config->typeFilter, Severity::All);
    EXPECT_FALSE(config->disableBuiltInOutput);
    ASSERT_EQ(config->categories.size(), 1u);
    EXPECT_EQ(config->categories[0].logTypeFilter, Severity::All);
    for (const char* field :
         {"'output'", "'typeFilter'", "'disableBuiltInOutput'", "'categories[0].category'",
          "'categories[0].logTypeFilter'", "'categories[0].minimumPriority'", "'categories[1]'"}) {
        EXPECT_EQ(log.CountContaining(std::string("field ") + field), 1u) << field;
    }
    EXPECT_EQ(Parse("[1]"), nullptr);
}

class FrameworkLoggerSwapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FrameworkConfig::LoadText(R"({"logger": {"typeFilter": ["Error"],
            "disableBuiltInOutput": true, "autogenerateCategories": false}})")
                        .ok);
    }
    void TearDown() override { FrameworkConfig::Clear(); }
    EngineLogCapture log;
};

TEST_F(FrameworkLoggerSwapTest, AChangedNodeSwapsTheConfigurationAndAMissingOneRemovesIt) {
    auto loader = std::make_shared<FrameworkLoggerConfigLoader>();
    FilteredLogger::Logger logger({loader});
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0]->typeFilter, Severity::Error);
    EXPECT_FALSE(logger.AutogenerateCategories());

    // Another node changing leaves the logger's configuration as it is.
    auto before = logger.OutputConfigurations()[0];
    FrameworkConfig::SetNode("ads", std::make_shared<nlohmann::json>(nlohmann::json::object()));
    EXPECT_EQ(logger.OutputConfigurations()[0], before);

    ASSERT_TRUE(FrameworkConfig::LoadText(R"({"logger": {"typeFilter": ["Warning"],
        "disableBuiltInOutput": true}})")
                    .ok);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0]->typeFilter, Severity::Warning);
    EXPECT_TRUE(logger.AutogenerateCategories());

    ASSERT_TRUE(FrameworkConfig::LoadText("{}").ok);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0], logger.BuiltInOutputConfiguration());
}

TEST_F(FrameworkLoggerSwapTest, ReloadsWhileOtherThreadsLog) {
    auto loader = std::make_shared<FrameworkLoggerConfigLoader>();
    FilteredLogger::Logger logger({loader});
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            while (!done) logger.Log(Severity::Info, 0, "filtered while swapping");
        });
    }
    for (int i = 0; i < 200; ++i) {
        const char* text =
            i % 2 ? R"({"logger": {"typeFilter": ["Error"], "disableBuiltInOutput": true}})"
                  : R"({"logger": {"typeFilter": ["Warning"], "disableBuiltInOutput": true}})";
        ASSERT_TRUE(FrameworkConfig::LoadText(text).ok);
    }
    done = true;
    for (auto& writer : writers) writer.join();
    // Neither configuration takes Info, and the built-in one never came back in between.
    EXPECT_EQ(log.Count("filtered while swapping"), 0u);
}

}  // namespace
}  // namespace Orvane
