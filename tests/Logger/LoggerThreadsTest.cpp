/*
 * Logs from four threads while another thread changes the logger's configuration, then compares
 * exact message counts; a last test looks up caller names from several threads. In the two logging
 * tests the writers are joined first, then the changing thread is stopped and joined, and only
 * then are counts read, so the totals are final. The tests use different RecordingOutput numbers,
 * which keeps their records apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Logger/CallerName.h"
#include "Logger/Logger.h"
#include "LoggerTestSupport.h"

namespace Orvane::FilteredLogger {
namespace {

using testing::EngineLogCapture;
using testing::MakeConfig;
using testing::RecordingOutput;
using testing::TestLoader;

using Output = RecordingOutput<7>;

constexpr int kThreads = 4;
constexpr int kMessagesPerThread = 1500;

// Unlike MakeConfig, this leaves the recorded messages alone. The swapper calls it over and over
// during logging, and clearing each time would lose the counts.
std::shared_ptr<OutputConfig> QuietConfig() {
    // Warnings and errors only, the Orvane.Muted category silenced, built-in output off.
    auto config = std::make_shared<OutputConfig>();
    config->typeFilter = Severity::Warning | Severity::Error;
    config->categories = {{"Orvane.Muted", Severity::None}};
    config->outputType = OutputProviderType::Of<Output>();
    config->disableBuiltInOutput = true;
    return config;
}

TEST(LoggerThreadsTest, SwapsWhileOtherThreadsLogLoseAndDoubleNothing) {
    EngineLogCapture engineLog;
    // QuietConfig does not clear the static records, so leftovers of an earlier run must go here.
    Output::Clear();
    auto loader = std::make_shared<TestLoader>(QuietConfig());
    Logger logger({loader});

    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done.load()) {
            // Each swap installs a new object with equal settings, so the expected counts do not
            // depend on which one a message meets.
            loader->Swap(QuietConfig());
            swaps.fetch_add(1);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            // One text per thread, so a lost or doubled message shows up as a count other than
            // 1500 for that thread.
            std::string passing = "pass " + std::to_string(t);
            for (int i = 0; i < kMessagesPerThread; ++i) {
                logger.Log(Severity::Warning, 0, passing);
                logger.Log(Severity::Info, 0, "filtered by mask");
                // Error passes the severity mask, so only the silenced Orvane.Muted category can
                // stop this message.
                logger.Write(Severity::Error, 0, {}, "void Orvane::Muted::Thing::Do()",
                             {"filtered by category"});
                // Info is masked out, so the callable that builds the text must not run at all.
                int built = 0;
                logger.Log(Severity::Info, 0, [&] {
                    ++built;
                    return std::string("never");
                });
                EXPECT_EQ(built, 0);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    // Set only after the writers end, so swapping goes on for as long as they log.
    done = true;
    swapper.join();

    // Without a single swap the counts below would prove nothing about swapping.
    EXPECT_GT(swaps.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        // Every snapshot holds exactly one configuration with this output: each message once.
        EXPECT_EQ(Output::Count("pass " + std::to_string(t)), size_t(kMessagesPerThread));
        // The built-in output never comes back in between remove and add.
        EXPECT_EQ(engineLog.Count("pass " + std::to_string(t)), 0u);
    }
    EXPECT_EQ(Output::Count("filtered by mask") + Output::Count("filtered by category"), 0u);
}

TEST(LoggerThreadsTest, AddAndRemoveWhileLoggingKeepsTheRestIntact) {
    EngineLogCapture engineLog;
    Logger logger;
    auto steady = MakeConfig<8>(Severity::All, {}, true);
    logger.AddConfig(steady);

    std::atomic<bool> done{false};
    std::thread churner([&] {
        while (!done.load()) {
            // MakeConfig<9> clears only the records of output 9, so the counts of output 8 survive
            // the churn.
            auto passing = MakeConfig<9>();
            logger.AddConfig(passing);
            logger.SetAutogenerateCategories(true);
            logger.RemoveConfig(passing);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < kMessagesPerThread; ++i) {
                // i % 2 alternates between "steady 0" and "steady 1", 750 of each per thread, so
                // both texts together must reach 4 * 1500 = 6000.
                logger.LogFormat(Severity::Info, 1, "{0} {1}", "steady", i % 2);
                (void)logger.CanDisplayLog(0, Severity::Info);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    done = true;
    churner.join();
    EXPECT_EQ(RecordingOutput<8>::Count("steady 0") + RecordingOutput<8>::Count("steady 1"),
              size_t(kThreads * kMessagesPerThread));
}

TEST(LoggerThreadsTest, CallerNamesAreCachedOncePerSignatureAcrossThreads) {
    static const char* const signatures[] = {"void Orvane::A::B::M()", "void Orvane::A::C::M()",
                                             "int main()", "void X::Y<T>::Z() [with T = int]"};
    const char* const expected[] = {"Orvane.A.B.M", "Orvane.A.C.M", "main", "X.Y.Z"};
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own buffer, so nothing is shared but the cache under test.
            char fallback[64];
            for (int i = 0; i < 500; ++i) {
                // Walks the four signatures in turn, so each thread asks for every one 125 times
                // in its 500 rounds.
                size_t k = static_cast<size_t>(i) % std::size(signatures);
                if (CachedDottedCallerName(signatures[k], fallback, sizeof fallback) !=
                    expected[k]) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace Orvane::FilteredLogger
