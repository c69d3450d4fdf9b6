// The facade's one logger is built on first use, so this program starts without one.

#include "Logger/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "LoggerTestSupport.h"

namespace Orvane {
namespace {

using testing::EngineLogCapture;
using testing::RecordingOutput;

using LoaderOutput = RecordingOutput<21>;

// Load may run on any of the test's threads, hence the atomics. The two flags start with the
// opposite of the expected values, so a Load that never ran cannot pass for a correct one.
std::atomic<int> speakingLoads{0};
std::atomic<bool> constructingSeenInLoad{false};
std::atomic<bool> createdSeenInLoad{true};

// A loader that logs inside its own Load.
class SpeakingLoader final : public LoggerOutputConfigLoaderBase {
  public:
    bool AutogenerateCategories() const override { return true; }
    LoggerConfigPtr Load() override {
        speakingLoads.fetch_add(1);
        constructingSeenInLoad = Log::IsConstructing();
        createdSeenInLoad = Log::IsCreated();
        // Logged while the logger is still being built by this same call chain, so the facade must
        // not wait for the construction to finish.
        Log::Warning("loader speaking while loading");
        auto config = std::make_shared<OutputConfig>();
        config->outputType = OutputProviderType::Of<LoaderOutput>();
        // Everything under Orvane.Quiet is silenced, except that Orvane.Quiet.Loud passes from
        // priority 2 upwards, because the deeper rule wins.
        config->categories = {{"Orvane.Quiet", Severity::None},
                              {"Orvane.Quiet.Loud", Severity::All, 2}};
        return config;
    }
};
// Runs at namespace scope, so the loader is registered before the first test logs.
ORVANE_REGISTER_LOGGER_CONFIG_LOADER(SpeakingLoader);

}  // namespace

namespace Quiet {
// The two Speak functions stand in named namespaces because their signatures supply the categories
// Orvane.Quiet and Orvane.Quiet.Loud.
void Speak() {
    Log::Info("from quiet");
}
namespace Loud {
void Speak(Priority priority) {
    Log::InfoFormat(priority, "from loud {0}", priority);
}
}  // namespace Loud
}  // namespace Quiet

namespace {

// Must come before anything else that uses Log: the logger, once built, stays for the rest of the
// program, and the first assertion would fail.
TEST(LogFacadeTest, FirstUseFromManyThreadsBuildsOneLoggerWithTheRegisteredLoaders) {
    EngineLogCapture engineLog;
    ASSERT_FALSE(Log::IsCreated());
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Holds all eight threads until the last has arrived, so that their first calls
            // compete to build the logger.
            start.arrive_and_wait();
            Log::Info("first use");
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_TRUE(Log::IsCreated());
    EXPECT_FALSE(Log::IsConstructing());
    // A single load for eight competing threads shows that one logger was built, and eight engine
    // log lines show that no thread's message was lost.
    EXPECT_EQ(speakingLoads.load(), 1);
    EXPECT_TRUE(constructingSeenInLoad.load());
    EXPECT_FALSE(createdSeenInLoad.load());
    // The built-in configuration existed before the loader ran, and stays (no disable flag).
    EXPECT_EQ(engineLog.Count("loader speaking while loading"), 1u);
    EXPECT_EQ(engineLog.Count("first use"), size_t(kThreads));
    EXPECT_EQ(Log::Logger().OutputConfigurations().size(), 2u);
}

TEST(LogFacadeTest, CategoriesComeFromTheCallingFunction) {
    EngineLogCapture engineLog;
    // The recorded lines are shared by all tests using this output, so those from earlier tests
    // are cleared.
    LoaderOutput::Clear();
    Quiet::Speak();
    Quiet::Loud::Speak(1);
    Quiet::Loud::Speak(2);
    Log::Info("from the test");
    // Of four messages two arrive: "from quiet" falls to the None rule and "from loud 1" to the
    // minimum priority of 2, while the test's own function matches no rule and passes.
    ASSERT_EQ(LoaderOutput::Records().size(), 2u);
    EXPECT_EQ(LoaderOutput::Records()[0].text, "from loud 2");
    EXPECT_EQ(LoaderOutput::Records()[1].text, "from the test");
    EXPECT_EQ(engineLog.Count("from quiet"), 1u);  // the built-in configuration has no rules
}

// Calls each form once with its own letter. The expected rows stand in the order of the calls,
// because records are compared by position.
TEST(LogFacadeTest, EveryFormReachesTheOutputsWithItsSeverityPriorityAndContext) {
    EngineLogCapture engineLog;
    LoaderOutput::Clear();
    const LogContext shop("Shop");
    Log::Info("a");
    Log::Info("b", 3);
    Log::Warning("c", shop);
    Log::Error("d", 4, shop);
    Log::Info([] { return "e"; });
    Log::Warning([] { return std::string("f"); }, 5);
    Log::Error([] { return "g"; }, shop);
    Log::Info([] { return "h"; }, 6, shop);
    Log::InfoFormat("{0}", "i");
    // In the Format forms priority and context come before the format text, as everything after it
    // is a format argument.
    Log::WarningFormat(7u, "{0}{1}", "j", 1);
    Log::ErrorFormat(shop, "{0}{1}{2}", "k", 1, 2);
    Log::InfoFormat(8u, shop, "{0}{1}{2}{3}", "l", 1, 2, 3);

    struct Expected {
        const char* text;
        Priority priority;
        Severity severity;
        const char* context;
    };
    const Expected expected[] = {
        {"a", 0, Severity::Info, ""},        {"b", 3, Severity::Info, ""},
        {"c", 0, Severity::Warning, "Shop"}, {"d", 4, Severity::Error, "Shop"},
        {"e", 0, Severity::Info, ""},        {"f", 5, Severity::Warning, ""},
        {"g", 0, Severity::Error, "Shop"},   {"h", 6, Severity::Info, "Shop"},
        {"i", 0, Severity::Info, ""},        {"j1", 7, Severity::Warning, ""},
        {"k12", 0, Severity::Error, "Shop"}, {"l123", 8, Severity::Info, "Shop"},
    };
    auto records = LoaderOutput::Records();
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, expected[i].text);
        EXPECT_EQ(records[i].priority, expected[i].priority) << expected[i].text;
        EXPECT_EQ(records[i].severity, expected[i].severity) << expected[i].text;
        EXPECT_EQ(records[i].context, expected[i].context) << expected[i].text;
    }
    EXPECT_EQ(engineLog.Count("d (context: Shop)"), 1u);
}

TEST(LogFacadeTest, ALoaderRegisteredLaterIsAskedAtOnce) {
    EngineLogCapture engineLog;
    // The last argument makes this configuration turn off the built-in output, which is why it
    // becomes the default one below.
    auto config = testing::MakeConfig<22>(Severity::Error, {}, true);
    FilteredLogger::RegisterLoaderType(
        [config] { return std::make_shared<testing::TestLoader>(config); });
    auto list = Log::Logger().OutputConfigurations();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back()->config, config);
    EXPECT_EQ(Log::Logger().DefaultOutputConfiguration()->config, config);

    // Without a named configuration the default one is asked, and it takes errors only.
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Error));
    EXPECT_TRUE(Log::CanDisplayLog(*config, 9, Severity::Error));
    OutputConfig unknown;
    // A configuration the logger does not hold cannot forbid anything, so the answer is true even
    // for None.
    EXPECT_TRUE(Log::CanDisplayLog(unknown, Severity::None));

    // The logger is shared with the other tests, so the strict configuration is taken out again.
    // The built-in one becomes the default and Info can be shown.
    Log::RemoveConfig(config);
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Info));
}

}  // namespace
}  // namespace Orvane
