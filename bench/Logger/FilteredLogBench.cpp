// Cost of a message that no output takes, against spdlog's call below its runtime level, in
// the same run. Also the slower paths for scale: a message rejected by a category rule, and
// one that passes to an output that drops it.

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

#include "Logger/Log.h"

namespace {

class NullOutput final : public Orvane::ILoggerOutput {
  public:
    static constexpr const char* TypeName = "bench.NullOutput";
    void Log(std::string_view message, Orvane::Priority, Orvane::Severity,
             const Orvane::LogContext&) override {
        benchmark::DoNotOptimize(message.data());
    }
    void Log(std::string_view message, Orvane::Priority, Orvane::Severity) override {
        benchmark::DoNotOptimize(message.data());
    }
};

// Errors only, to an output that drops them; warnings of one category dropped by rule.
void ConfigureOrvaneOnce() {
    static bool configured = [] {
        auto config = std::make_shared<Orvane::OutputConfig>();
        config->typeFilter = Orvane::Severity::Warning | Orvane::Severity::Error;
        config->categories = {{"bench", Orvane::Severity::Error}};
        config->outputType = Orvane::OutputProviderType::Of<NullOutput>();
        config->disableBuiltInOutput = true;
        Orvane::Log::AddConfig(config);
        return true;
    }();
    (void)configured;
}

std::shared_ptr<spdlog::logger> MakeSpdlogAtErrorLevel() {
    auto logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    logger->set_level(spdlog::level::err);
    return logger;
}

}  // namespace

static void BM_OrvaneFilteredPlain(benchmark::State& state) {
    ConfigureOrvaneOnce();
    for (auto _ : state) Orvane::Log::Info("a message nobody takes");
}
BENCHMARK(BM_OrvaneFilteredPlain);

static void BM_OrvaneFilteredLazy(benchmark::State& state) {
    ConfigureOrvaneOnce();
    int value = 42;
    for (auto _ : state) {
        Orvane::Log::Info([&] { return "value " + std::to_string(value); });
    }
}
BENCHMARK(BM_OrvaneFilteredLazy);

static void BM_OrvaneFilteredFormat(benchmark::State& state) {
    ConfigureOrvaneOnce();
    int value = 42;
    for (auto _ : state) Orvane::Log::InfoFormat("value {0}", value);
}
BENCHMARK(BM_OrvaneFilteredFormat);

static void BM_SpdlogDisabledPlain(benchmark::State& state) {
    auto logger = MakeSpdlogAtErrorLevel();
    for (auto _ : state) logger->info("a message nobody takes");
}
BENCHMARK(BM_SpdlogDisabledPlain);

static void BM_SpdlogDisabledFormat(benchmark::State& state) {
    auto logger = MakeSpdlogAtErrorLevel();
    int value = 42;
    for (auto _ : state) logger->info("value {}", value);
}
BENCHMARK(BM_SpdlogDisabledFormat);

// A warning through the facade from a call site whose category rule drops it: the loop is in
// namespace bench, so its category falls under the rule that keeps only errors of "bench".
namespace bench {
static void BM_OrvaneFilteredByCategoryRule(benchmark::State& state) {
    ConfigureOrvaneOnce();
    for (auto _ : state) Orvane::Log::Warning("dropped by rule");
}
}  // namespace bench
BENCHMARK(bench::BM_OrvaneFilteredByCategoryRule);

// Slower paths, for scale: the logger's own entry point with a literal caller.
static void BM_OrvaneRejectedByCategoryRule(benchmark::State& state) {
    ConfigureOrvaneOnce();
    for (auto _ : state) {
        Orvane::Log::Logger().Write(Orvane::Severity::Warning, 0, {}, "void bench::Probe::Speak()",
                                    {"dropped by rule"});
    }
}
BENCHMARK(BM_OrvaneRejectedByCategoryRule);

static void BM_OrvanePassingToNullOutput(benchmark::State& state) {
    ConfigureOrvaneOnce();
    for (auto _ : state) Orvane::Log::Error("taken by the null output");
}
BENCHMARK(BM_OrvanePassingToNullOutput);

static void BM_OrvaneFilteredPlainThreads(benchmark::State& state) {
    ConfigureOrvaneOnce();
    for (auto _ : state) Orvane::Log::Info("a message nobody takes");
}
BENCHMARK(BM_OrvaneFilteredPlainThreads)->Threads(4);

static void BM_SpdlogDisabledPlainThreads(benchmark::State& state) {
    static auto logger = MakeSpdlogAtErrorLevel();
    for (auto _ : state) logger->info("a message nobody takes");
}
BENCHMARK(BM_SpdlogDisabledPlainThreads)->Threads(4);

BENCHMARK_MAIN();
