/*
 * Tests one logger object at a time, following a message from the call to the outputs. A message
 * is first held against each configuration's severities, then against the category rules matched
 * to its caller and their minimum priority, and its text is built only if an output takes it.
 * Other tests change the set of configurations, directly or through loaders, and check which
 * outputs remain and when the built-in engine log steps aside. Recording outputs and a captured
 * engine log show what arrived.
 */
#include "Logger/Logger.h"

#include <gtest/gtest.h>

#include <functional>

#include "LoggerTestSupport.h"

namespace Orvane::FilteredLogger {
namespace {

using testing::EngineLogCapture;
using testing::MakeConfig;
using testing::RecordingOutput;
using testing::TestLoader;

using OutputA = RecordingOutput<1>;
using OutputB = RecordingOutput<2>;

// Written the way a compiler prints them, since the logger derives the category from such text;
// this one becomes Orvane.Ads.AdsService.Show.
constexpr const char* kAdsCaller = "void Orvane::Ads::AdsService::Show(int)";
constexpr const char* kPrivacyCaller = "void Orvane::Privacy::Popup::Open()";

// Writes through the slow path with an explicit caller signature.
void WriteFrom(Logger& logger, const char* caller, Severity severity, Priority priority,
               std::string_view text) {
    // Rejects with just a severity asks whether any configuration takes it at all. The caller is
    // judged later, inside Write.
    if (!logger.Rejects(severity)) logger.Write(severity, priority, {}, caller, {text});
}

class LoggerTest : public ::testing::Test {
  protected:
    // Declared before the logger, so the capture is in place when the logger is built and is still
    // there when it is destroyed.
    EngineLogCapture engineLog;
    Logger logger;
};

TEST_F(LoggerTest, BuiltInConfigurationSendsEverySeverityToTheEngineLog) {
    logger.Log(Severity::Info, 0, "info line");
    logger.Log(Severity::Warning, 0, "warning line");
    logger.Log(Severity::Error, 0, "error line");
    // All is a mask of several severities and not one a message can have, so this call leaves no
    // line and three are expected.
    logger.Log(Severity::All, 0, "not a single severity");

    auto lines = engineLog.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("info line"), ff::LogType::Log));
    EXPECT_EQ(lines[1], std::make_pair(std::string("warning line"), ff::LogType::Warning));
    EXPECT_EQ(lines[2], std::make_pair(std::string("error line"), ff::LogType::Error));
    EXPECT_TRUE(logger.AutogenerateCategories());
}

// The context is added to the text of the line and must not cause a second line.
TEST_F(LoggerTest, EngineLogLinksAContextOnce) {
    logger.Log(Severity::Warning, 0, "about an object", LogContext("Shop"));
    EXPECT_EQ(engineLog.Count("about an object (context: Shop)"), 1u);
    EXPECT_EQ(engineLog.Lines().size(), 1u);
}

// The filters are independent: what one configuration refuses can still reach another, so the two
// outputs split the three messages between them.
TEST_F(LoggerTest, SeverityMaskOfEachConfigurationFiltersItsOutput) {
    logger.AddConfig(MakeConfig<1>(Severity::Warning | Severity::Error));
    logger.AddConfig(MakeConfig<2>(Severity::Info));

    logger.Log(Severity::Info, 0, "i");
    logger.Log(Severity::Warning, 0, "w");
    logger.Log(Severity::Error, 0, "e");

    ASSERT_EQ(OutputA::Records().size(), 2u);
    EXPECT_EQ(OutputA::Records()[0].text, "w");
    EXPECT_EQ(OutputA::Records()[1].severity, Severity::Error);
    ASSERT_EQ(OutputB::Records().size(), 1u);
    EXPECT_EQ(OutputB::Records()[0].text, "i");
    EXPECT_EQ(engineLog.Lines().size(), 3u);  // the built-in configuration still takes all
}

// A rule matches whole name parts: Orvane.Ads covers Orvane.Ads.AdsService but not Orvane.AdsX.
// For the latter the shorter rule Orvane decides, and it does not take Info.
TEST_F(LoggerTest, CategoryRulesDecideByTheDeepestMatchingName) {
    logger.AddConfig(MakeConfig<1>(Severity::All,
                                   {{"Orvane", Severity::Warning}, {"Orvane.Ads", Severity::All}}));
    struct Case {
        const char* caller;
        Severity severity;
        bool passes;
    };
    const Case cases[] = {
        {kAdsCaller, Severity::Info, true},
        {kPrivacyCaller, Severity::Info, false},
        {kPrivacyCaller, Severity::Warning, true},
        {"void Other::Thing::Do()", Severity::Info, true},          // no rule: passes
        {"void Orvane::AdsX::Thing::Do()", Severity::Info, false},  // "Orvane.Ads" is no prefix
        {nullptr, Severity::Info, true},                            // no caller: passes
    };
    for (const Case& c : cases) {
        OutputA::Clear();
        WriteFrom(logger, c.caller, c.severity, 0, "m");
        EXPECT_EQ(OutputA::Records().size(), c.passes ? 1u : 0u)
            << (c.caller ? c.caller : "no caller");
    }
}

TEST_F(LoggerTest, RulesAreOrderedDeepestFirstWhateverTheirGivenOrder) {
    auto config = MakeConfig<1>(
        Severity::All, {{"A", Severity::Error}, {"A.B.C", Severity::All}, {"A.B", Severity::None}});
    logger.AddConfig(config);
    auto made = logger.OutputConfigurations().back();
    ASSERT_EQ(made->sortedCategories.size(), 3u);
    EXPECT_EQ(made->sortedCategories[0].category, "A.B.C");
    EXPECT_EQ(made->sortedCategories[1].category, "A.B");
    EXPECT_EQ(made->sortedCategories[2].category, "A");

    WriteFrom(logger, "void A::B::C::M()", Severity::Info, 0, "deep");
    WriteFrom(logger, "void A::B::X::M()", Severity::Error, 0, "middle");
    WriteFrom(logger, "void A::Z::M()", Severity::Error, 0, "top");
    ASSERT_EQ(OutputA::Records().size(), 2u);
    EXPECT_EQ(OutputA::Records()[0].text, "deep");
    EXPECT_EQ(OutputA::Records()[1].text, "top");
}

// The minimum is inclusive: priorities 0 and 4 are dropped, 5 and 900 pass. It belongs to its
// rule, so a message that no rule matches passes even with priority 0.
TEST_F(LoggerTest, MinimumPriorityOfTheMatchingRule) {
    logger.AddConfig(MakeConfig<1>(Severity::All, {{"Orvane.Ads", Severity::All, 5}}));
    for (Priority priority : {0u, 4u, 5u, 900u}) {
        WriteFrom(logger, kAdsCaller, Severity::Info, priority, std::to_string(priority));
    }
    WriteFrom(logger, kPrivacyCaller, Severity::Info, 0, "no rule");
    ASSERT_EQ(OutputA::Records().size(), 3u);
    EXPECT_EQ(OutputA::Records()[0].text, "5");
    EXPECT_EQ(OutputA::Records()[1].priority, 900u);
    EXPECT_EQ(OutputA::Records()[2].text, "no rule");
}

// The logger remembers that a caller's messages of a severity are dropped by its rule, to refuse
// them early next time. That verdict holds only for the present configurations, so each way of
// changing them must make the logger forget it.
TEST(LoggerVerdictTest, ACallSiteDroppedByItsRuleIsJudgedAgainAfterEachConfigurationChange) {
    using Change = std::function<void(Logger&, const LoggerConfigPtr& strict)>;
    // Four ways to change the outcome: add an output without rules, remove the strict
    // configuration, stop deriving categories, or swap the strict configuration for another.
    const Change changes[] = {
        [](Logger& l, const LoggerConfigPtr&) { l.AddConfig(MakeConfig<2>(Severity::All)); },
        [](Logger& l, const LoggerConfigPtr& strict) { l.RemoveConfig(strict); },
        [](Logger& l, const LoggerConfigPtr&) { l.SetAutogenerateCategories(false); },
        [](Logger& l, const LoggerConfigPtr& strict) {
            l.SwapConfig(MakeConfig<2>(Severity::Info), strict);
        },
    };
    for (const Change& change : changes) {
        EngineLogCapture engineLog;  // the built-in output, back once no config disables it
        OutputB::Clear();
        Logger logger;
        // Turns off the built-in output, so at first nothing takes an Info message from the Ads
        // caller.
        auto strict = MakeConfig<1>(Severity::All, {{"Orvane.Ads", Severity::Error}}, true);
        logger.AddConfig(strict);
        WriteFrom(logger, kAdsCaller, Severity::Info, 0, "dropped");
        EXPECT_TRUE(logger.Rejects(Severity::Info, kAdsCaller));  // remembered
        // The memory is tied to both severity and caller: an error from the same place and Info
        // from another place still arrive.
        WriteFrom(logger, kAdsCaller, Severity::Error, 0, "error");
        WriteFrom(logger, kPrivacyCaller, Severity::Info, 0, "other caller");
        EXPECT_EQ(OutputA::Count("error"), 1u);
        EXPECT_EQ(OutputA::Count("other caller"), 1u);

        change(logger, strict);
        WriteFrom(logger, kAdsCaller, Severity::Info, 0, "taken");
        // Where the message lands depends on the change: the second output after adding, the
        // engine log after removing, the first output once rules are off. The three counts are
        // therefore added, and at least one must be there.
        EXPECT_GE(OutputA::Count("taken") + OutputB::Count("taken") + engineLog.Count("taken"), 1u);
        EXPECT_EQ(OutputA::Count("dropped"), 0u);
    }
}

// Priority may differ from call to call at the same place. Were the first drop remembered, the
// later message with priority 5 would be lost.
TEST_F(LoggerTest, ACallSiteDroppedOnlyForItsPriorityIsNotRemembered) {
    logger.AddConfig(MakeConfig<1>(Severity::All, {{"Orvane.Ads", Severity::All, 5}}, true));
    WriteFrom(logger, kAdsCaller, Severity::Info, 0, "low");
    EXPECT_FALSE(logger.Rejects(Severity::Info, kAdsCaller));
    WriteFrom(logger, kAdsCaller, Severity::Info, 5, "high");
    EXPECT_EQ(OutputA::Count("low"), 0u);
    EXPECT_EQ(OutputA::Count("high"), 1u);
}

// The None rule would silence this caller, but without a derived category there is nothing to
// match it against.
TEST_F(LoggerTest, WithoutAutogeneratedCategoriesRulesAreNotApplied) {
    logger.AddConfig(MakeConfig<1>(Severity::All, {{"Orvane", Severity::None}}));
    logger.SetAutogenerateCategories(false);
    WriteFrom(logger, kAdsCaller, Severity::Info, 0, "m");
    EXPECT_EQ(OutputA::Records().size(), 1u);
}

TEST_F(LoggerTest, ConfigsNamingTheSameOutputTypeShareOneOutput) {
    auto first = MakeConfig<1>();
    auto second = MakeConfig<1>(Severity::Error);
    auto other = MakeConfig<2>();
    logger.AddConfig(first);
    logger.AddConfig(second);
    logger.AddConfig(other);
    // The list holds the built-in configuration first and then the three added ones in order, so 1
    // and 2 name the same output type and 3 names the other.
    auto list = logger.OutputConfigurations();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->output, list[2]->output);
    EXPECT_NE(list[1]->output, list[3]->output);
    // An engine-log config shares the built-in configuration's output.
    logger.AddConfig(std::make_shared<OutputConfig>());
    EXPECT_EQ(logger.OutputConfigurations().back()->output, list[0]->output);

    logger.Log(Severity::Error, 0, "to both");
    EXPECT_EQ(OutputA::Count("to both"), 2u);  // one output object, reached by two configs
}

// Configurations are told apart by object and not by content: the second add of the same pointer
// is refused, while a copy with equal settings is accepted.
TEST_F(LoggerTest, AddingTheSameConfigTwiceWarnsOnceAndChangesNothing) {
    auto config = MakeConfig<1>();
    logger.AddConfig(config);
    logger.AddConfig(config);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
    EXPECT_EQ(engineLog.Count("You are trying to load already loaded config."), 1u);
    // The same settings in another object are another config.
    logger.AddConfig(std::make_shared<OutputConfig>(*config));
    EXPECT_EQ(logger.OutputConfigurations().size(), 3u);
}

// A type of its own, because the duplicate warning prints the name of the configuration's type.
struct AdsLoggerConfig final : OutputConfig {};

// Of five rules two remain, the first of each name: Orvane.Ads with Error and Orvane with All.
// Orvane.Ads occurs three times but is listed only once in the warning.
TEST_F(LoggerTest, DuplicateCategoriesWarnAndKeepTheFirst) {
    auto config = std::make_shared<AdsLoggerConfig>();
    config->outputType = OutputProviderType::Of<OutputA>();
    config->categories = {{"Orvane.Ads", Severity::Error},
                          {"Orvane", Severity::All},
                          {"Orvane.Ads", Severity::All},
                          {"Orvane.Ads", Severity::Info},
                          {"Orvane", Severity::None}};
    OutputA::Clear();
    logger.AddConfig(config);

    EXPECT_EQ(engineLog.Count("Output config 'Orvane.FilteredLogger.AdsLoggerConfig' contains "
                              "duplicate categories:\nOrvane.Ads\nOrvane\nFirst found category "
                              "will be used and duplicates will be removed. Remove duplicates "
                              "from config to get rid of this warning."),
              1u);
    auto made = logger.OutputConfigurations().back();
    ASSERT_EQ(made->sortedCategories.size(), 2u);
    EXPECT_EQ(made->sortedCategories[0].logTypeFilter, Severity::Error);
    EXPECT_EQ(made->sortedCategories[1].logTypeFilter, Severity::All);
}

// The built-in output stays away until the last configuration that disables it is gone. Removing
// quiet1 is not enough while quiet2 is still there.
TEST_F(LoggerTest, DisableBuiltInOutputSilencesTheEngineLogWhileAnySuchConfigIsPresent) {
    auto builtIn = logger.BuiltInOutputConfiguration();
    auto quiet1 = MakeConfig<1>(Severity::All, {}, true);
    auto quiet2 = MakeConfig<2>(Severity::All, {}, true);
    auto loud = MakeConfig<2>();

    logger.AddConfig(loud);
    logger.AddConfig(quiet1);
    logger.AddConfig(quiet2);
    // The default is the first configuration that disables the built-in one, not the first added:
    // loud came earlier and is passed over.
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, quiet1);
    logger.Log(Severity::Info, 0, "quiet");
    EXPECT_EQ(engineLog.Count("quiet"), 0u);
    EXPECT_EQ(OutputA::Count("quiet"), 1u);

    logger.RemoveConfig(quiet1);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, quiet2);
    logger.Log(Severity::Info, 0, "still quiet");
    EXPECT_EQ(engineLog.Count("still quiet"), 0u);

    logger.RemoveConfig(quiet2);
    auto list = logger.OutputConfigurations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->config, loud);
    // Compares with the pointer kept at the beginning, so the same built-in object must return and
    // not a new one.
    EXPECT_EQ(list[1], builtIn);  // back, at the end
    EXPECT_EQ(logger.DefaultOutputConfiguration(), builtIn);
    logger.Log(Severity::Info, 0, "loud again");
    EXPECT_EQ(engineLog.Count("loud again"), 1u);

    logger.RemoveConfig(quiet2);  // not there: nothing changes
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
}

// Building a text can be costly, so it waits until an output has accepted the message.
TEST_F(LoggerTest, BuilderRunsOnlyWhenSomeOutputTakesTheMessage) {
    logger.AddConfig(MakeConfig<1>(Severity::Error, {{"Orvane.Ads", Severity::Error}}, true));
    logger.AddConfig(MakeConfig<2>(Severity::Error, {}, true));
    int calls = 0;
    auto build = [&] {
        ++calls;
        return std::string("built");
    };
    logger.Log(Severity::Info, 0, build);  // no configuration takes Info
    EXPECT_EQ(calls, 0);
    // Both configurations take an error from this caller, so the builder runs twice: the text is
    // not shared between outputs.
    logger.Write(Severity::Error, 0, {}, kAdsCaller, detail::FromBuilder(build));
    EXPECT_EQ(calls, 2);  // once for each output that takes it
    EXPECT_EQ(OutputA::Count("built") + OutputB::Count("built"), 2u);

    auto rejecting = MakeConfig<1>(Severity::All, {{"Orvane", Severity::None}}, true);
    Logger categoryOnly;
    categoryOnly.AddConfig(rejecting);
    // Calls Write directly, without asking Rejects first, so the category rule alone must keep the
    // builder from running.
    categoryOnly.Write(Severity::Info, 0, {}, kAdsCaller, detail::FromBuilder(build));
    EXPECT_EQ(calls, 2);  // rejected by its category rule
}

// Counts how often it is turned into text. The count is held by pointer, so copies made on the way
// to the formatter add to the same number.
struct CountingArg {
    int* count;
    std::string ToString() const {
        ++*count;
        return "arg";
    }
};

// The argument stays untouched while Info is refused, and is formatted exactly once for the one
// output that takes the warning.
TEST_F(LoggerTest, FormatArgumentsAreFormattedOnlyWhenTaken) {
    logger.AddConfig(MakeConfig<1>(Severity::Warning, {}, true));
    int count = 0;
    logger.LogFormat(Severity::Info, 0, "{0}", CountingArg{&count});
    EXPECT_EQ(count, 0);
    logger.LogFormat(Severity::Warning, 0, LogContext("Shop"), "{0} and {1}", CountingArg{&count},
                     2);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(OutputA::Records().size(), 1u);
    EXPECT_EQ(OutputA::Records()[0].text, "arg and 2");
    EXPECT_EQ(OutputA::Records()[0].context, "Shop");
}

TEST_F(LoggerTest, CanDisplayLogAsksTheDefaultOrTheGivenConfiguration) {
    auto quiet =
        MakeConfig<1>(Severity::Warning, {{"Orvane.FilteredLogger", Severity::All, 3}}, true);
    logger.AddConfig(quiet);
    OutputConfig notAdded;
    // This test runs in a function of namespace Orvane::FilteredLogger, so the rule applies.
    EXPECT_FALSE(logger.CanDisplayLog(0, Severity::Info));
    EXPECT_FALSE(logger.CanDisplayLog(2, Severity::Warning));
    EXPECT_TRUE(logger.CanDisplayLog(3, Severity::Warning));
    EXPECT_TRUE(logger.CanDisplayLog(*quiet, 3, Severity::Warning));
    EXPECT_FALSE(logger.CanDisplayLog(*quiet, 3, Severity::Info));
    EXPECT_TRUE(logger.CanDisplayLog(notAdded, 0, Severity::None));  // no such configuration
}

// One loader that gave a configuration and asks for derived categories is enough to turn them on.
// In the first logger the only loader asking for them gave none, so its wish is ignored; in the
// second, one asks and one does not, and they are on.
TEST(LoggerLoaderTest, LoadersAddTheirConfigurationsAndDecideCategoryAutogeneration) {
    EngineLogCapture engineLog;
    auto withConfig = std::make_shared<TestLoader>(MakeConfig<1>(), false);
    auto withoutConfig = std::make_shared<TestLoader>(nullptr, true);
    Logger logger({withConfig, withoutConfig});
    EXPECT_EQ(withConfig->loads, 1);
    // The built-in configuration and the one from the first loader; a null result adds nothing.
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
    // Only loaders that gave a configuration count at construction.
    EXPECT_FALSE(logger.AutogenerateCategories());

    auto asking = std::make_shared<TestLoader>(MakeConfig<2>(), true);
    Logger second({withConfig, asking});
    EXPECT_TRUE(second.AutogenerateCategories());
}

// Both configurations disable the built-in output, so after the swap the list holds just the new
// one. Swapping to null leaves none that disables it, and the built-in one returns.
TEST(LoggerLoaderTest, ALoaderSwapReplacesItsConfigurationInOneStep) {
    EngineLogCapture engineLog;
    auto first = MakeConfig<1>(Severity::All, {}, true);
    auto loader = std::make_shared<TestLoader>(first);
    Logger logger({loader});
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);  // built-in taken out

    auto second = MakeConfig<2>(Severity::Error, {}, true);
    loader->Swap(second);
    auto list = logger.OutputConfigurations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->config, second);

    loader->Swap(nullptr);  // the loader drops its configuration: the built-in comes back
    list = logger.OutputConfigurations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], logger.BuiltInOutputConfiguration());
}

// Stands for a loader whose source cannot be read: Load throws instead of returning a
// configuration.
class ThrowingLoader final : public LoggerOutputConfigLoaderBase {
  public:
    bool AutogenerateCategories() const override { return true; }
    LoggerConfigPtr Load() override { throw std::runtime_error("broken file"); }
};

// The exception must not leave the logger's constructor. It becomes one line in the engine log,
// and the next loader is still asked, which gives its configuration beside the built-in one.
TEST(LoggerLoaderTest, ALoaderThatFailsIsLoggedAndSkipped) {
    EngineLogCapture engineLog;
    auto good = std::make_shared<TestLoader>(MakeConfig<1>());
    Logger logger({std::make_shared<ThrowingLoader>(), good});
    EXPECT_EQ(engineLog.Count("A logger configuration loader failed to load: broken file"), 1u);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
}

TEST(LoggerLoaderTest, LoaderRemovedFromLoggerStopsSwapping) {
    EngineLogCapture engineLog;
    // The loader outlives the logger built in the braces below, so the logger has to cut its link
    // to the loader when it is destroyed.
    auto loader = std::make_shared<TestLoader>(MakeConfig<1>());
    { Logger logger({loader}); }
    loader->Swap(MakeConfig<2>());  // the logger is gone; nothing may reach it
    // There is no result to compare; the test passes by getting here after the swap.
    SUCCEED();
}

}  // namespace
}  // namespace Orvane::FilteredLogger
