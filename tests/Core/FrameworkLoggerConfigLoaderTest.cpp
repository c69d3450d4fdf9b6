/*
 * Checks how the "logger" node becomes an output configuration and how a running logger follows
 * changes to it. The first tests parse JSON directly and look at the resulting fields and at the
 * messages for bad ones. The swap tests go through the shared FrameworkConfig: a loader is handed
 * to a logger, the node is replaced or removed, and the logger's configurations are read again.
 */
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

// Sets the root path by hand, as the node is parsed without going through FrameworkConfig;
// messages then read "logger.output" and the like. The JSON must be well formed, because the
// document is dereferenced right after the check. Wrong field types are fine.
std::shared_ptr<OutputConfig> Parse(const char* json) {
    ff::data::Error error;
    auto document = ff::data::Parse(json, "framework_config.json", error);
    EXPECT_TRUE(document) << error.ToString();
    document->rootPath = "logger";
    return FrameworkLoggerConfigLoader::ParseNode(&*document);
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
    // A list of names is combined into one mask.
    EXPECT_EQ(config->typeFilter, Severity::Warning | Severity::Error);
    EXPECT_TRUE(config->disableBuiltInOutput);
    ASSERT_EQ(config->categories.size(), 2u);
    EXPECT_EQ(config->categories[0].category, "Orvane.CrossPromotion");
    EXPECT_EQ(config->categories[0].logTypeFilter, Severity::Error);
    EXPECT_EQ(config->categories[0].minimumPriority, 2u);
    // A number is taken as the mask itself: 3 has the bits of Info and Warning set. A single name,
    // as in the first rule, works as well.
    EXPECT_EQ(config->categories[1].logTypeFilter, Severity::Info | Severity::Warning);

    EXPECT_EQ(FrameworkLoggerConfigLoader::ParseNode(nullptr), nullptr);
}

TEST(FrameworkLoggerConfigLoaderTest, FieldsOfTheWrongKindAreNamedAndDefaulted) {
    EngineLogCapture log;
    // The layout of this text matters, since the messages below quote its lines and columns. On
    // the second line eight spaces and the key come before "Printer", which puts the value at
    // column 19.
    auto config = Parse(R"({
        "output": "Printer", "typeFilter": ["Loud"], "disableBuiltInOutput": "yes",
        "categories": [{"logTypeFilter": 9, "minimumPriority": -1, "readOnlyCategory": 1}, 5]})");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->outputType, OutputProviderType::Of<EngineLogOutput>());
    EXPECT_EQ(config->typeFilter, Severity::All);
    EXPECT_FALSE(config->disableBuiltInOutput);
    // The entry that is no object is dropped, while the one with bad fields stays and gets
    // defaults.
    ASSERT_EQ(config->categories.size(), 1u);
    EXPECT_EQ(config->categories[0].logTypeFilter, Severity::All);
    EXPECT_FALSE(config->categories[0].readOnlyCategory);
    // Positions point at the faulty value. A missing field has none, so the category message
    // points at the opening brace of its object, 3:24.
    for (const char* fault :
         {"framework_config.json:2:19: logger.output: expected one of \"EngineLog\", "
          "\"Console\", got \"Printer\"; its default is used.",
          "framework_config.json:2:44: logger.typeFilter: expected a list of",
          "2:78: logger.disableBuiltInOutput: expected true or false, got \"yes\"",
          "3:24: logger.categories[0].category: missing; expected a string",
          "3:42: logger.categories[0].logTypeFilter: expected a list of",
          "3:64: logger.categories[0].minimumPriority: expected a whole number from 0 to "
          "4294967295, got -1",
          "3:88: logger.categories[0].readOnlyCategory: expected true or false, got 1",
          "3:92: logger.categories[1]: expected an object, got 5"}) {
        EXPECT_EQ(log.CountContaining(fault), 1u) << fault;
    }
    // A root that is not an object gives no configuration at all, unlike single bad fields, which
    // fall back to their defaults.
    EXPECT_EQ(Parse("[1]"), nullptr);
    EXPECT_EQ(log.CountContaining("1:1: logger: expected an object, got an array"), 1u);
}

class FrameworkLoggerSwapTest : public ::testing::Test {
  protected:
    // The starting node differs from the defaults in its filter, built-in output and category
    // generation, so a later reset of any of them is visible.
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
    FrameworkConfig::SetNode("ads", std::make_shared<ff::data::Document>());
    // Comparing pointers shows that the configuration was not even rebuilt, which equal contents
    // alone would not prove.
    EXPECT_EQ(logger.OutputConfigurations()[0], before);

    ASSERT_TRUE(FrameworkConfig::LoadText(R"({"logger": {"typeFilter": ["Warning"],
        "disableBuiltInOutput": true}})")
                    .ok);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0]->typeFilter, Severity::Warning);
    // The new node leaves out autogenerateCategories, so the earlier false is not carried over and
    // the default of true returns.
    EXPECT_TRUE(logger.AutogenerateCategories());

    // Loading an empty object removes the logger node. The count stays at one because the built-in
    // configuration takes the place of the removed one.
    ASSERT_TRUE(FrameworkConfig::LoadText("{}").ok);
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()[0], logger.BuiltInOutputConfiguration());
}

TEST_F(FrameworkLoggerSwapTest, ReloadsWhileOtherThreadsLog) {
    auto loader = std::make_shared<FrameworkLoggerConfigLoader>();
    FilteredLogger::Logger logger({loader});
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    // The writers use the logger and the flag by reference, so they must be joined before this
    // test's locals go away.
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            while (!done) logger.Log(Severity::Info, 0, "filtered while swapping");
        });
    }
    // Both texts filter out Info and disable the built-in output. A logged line could therefore
    // only come from a moment during a swap in which neither configuration was in force.
    for (int i = 0; i < 200; ++i) {
        const char* text =
            i % 2 ? R"({"logger": {"typeFilter": ["Error"], "disableBuiltInOutput": true}})"
                  : R"({"logger": {"typeFilter": ["Warning"], "disableBuiltInOutput": true}})";
        ASSERT_TRUE(FrameworkConfig::LoadText(text).ok);
    }
    // The writers loop until they see this flag, so it has to be set before the joins or they
    // would never return.
    done = true;
    for (auto& writer : writers) writer.join();
    // Neither configuration takes Info, and the built-in one never came back in between.
    EXPECT_EQ(log.Count("filtered while swapping"), 0u);
}

}  // namespace
}  // namespace Orvane
