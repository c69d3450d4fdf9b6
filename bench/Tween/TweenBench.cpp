// Cost of one frame of running float tweens, ours against tweeny, at 1k, 10k and 32k tweens,
// with the heap allocations counted per frame. Ends with a table of ratios from the same run.

#include <benchmark/benchmark.h>
#include <tweeny.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Tween/Tween.h"

namespace {
// Times one frame of many running float tweens in this engine, unowned and owned by objects, and
// in tweeny, and prints how they compare. The global new operators add to one shared counter,
// which each benchmark reads before and after its timed loop, so allocations made by other threads
// in that span count too. Each benchmark publishes its figures as counters, and the reporter
// collects them by name and works out the ratios once every run has finished.
std::atomic<long> g_allocations{0};
}  // namespace

namespace {
void* CountedAllocate(std::size_t size) {
    // Relaxed is enough: only the total matters, and no other memory is ordered by it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// Memory from the replaced new comes from malloc, so each form of delete has to hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLongDuration = 1.0e6f;  // seconds: no tween ends while it is measured

// An owner for bound tweens: a registered object, as a component would be.
struct Holder : ff::Object {
    float value = 0;
};

void SetPerTweenCounters(benchmark::State& state, long allocations, int64_t tweens) {
    // Rate plus invert gives seconds per tween per frame: 1000 tweens over 60000 iterations in 0.3
    // s is 0.3 / 60000000 = 5e-9.
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(tweens),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_OurFloatTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ff::Tween::SetCapacity(n, ff::kDefaultSequenceCapacity);
    // Sized once and never resized, because every tween keeps a pointer to its element.
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i)
        ff::Tween::Float(nullptr, &values[i], static_cast<float>(i), kLongDuration);
    ff::Tween::Advance(kFrame, kFrame);  // first step reads the start values
    // Read after the set-up and the first step, so that creating the tweens is not counted.
    long before = g_allocations.load();
    for (auto _ : state) {
        ff::Tween::Advance(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    SetPerTweenCounters(state, g_allocations.load() - before, n);
    // Must run before values is destroyed, and it leaves no tweens behind to add to the next run's
    // cost.
    ff::Tween::KillAll();
}

void BM_OurBoundFloatTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ff::Tween::SetCapacity(n, ff::kDefaultSequenceCapacity);
    // Each Holder has its own heap block, so the address of its value stays put for the tween.
    std::vector<std::unique_ptr<Holder>> holders;
    holders.reserve(n);
    for (int i = 0; i < n; ++i) {
        holders.push_back(std::make_unique<Holder>());
        Holder* h = holders.back().get();
        ff::Tween::Float(h, &h->value, static_cast<float>(i), kLongDuration);
    }
    ff::Tween::Advance(kFrame, kFrame);
    long before = g_allocations.load();
    for (auto _ : state) {
        ff::Tween::Advance(kFrame, kFrame);
        benchmark::DoNotOptimize(holders.data());
    }
    SetPerTweenCounters(state, g_allocations.load() - before, n);
    ff::Tween::KillAll();
}

void BM_TweenyFloatTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    using FloatTween = tweeny::tween<float>;
    std::vector<FloatTween> tweens;
    tweens.reserve(n);
    for (int i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f)
                             .to(static_cast<float>(i))
                             .during(static_cast<uint32_t>(kLongDuration * 1000))
                             .via(tweeny::easing::quadraticOut));
    std::vector<float> values(n);
    // Whole milliseconds, and signed: tweeny picks the overload of step by type, and a float would
    // mean a share of the duration instead of time.
    const int32_t frameMs = 16;
    long before = g_allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) values[i] = tweens[i].step(frameMs);
        benchmark::DoNotOptimize(values.data());
    }
    SetPerTweenCounters(state, g_allocations.load() - before, n);
}

BENCHMARK(BM_OurFloatTweens)->Arg(1000)->Arg(10000)->Arg(32000);
BENCHMARK(BM_OurBoundFloatTweens)->Arg(1000)->Arg(10000)->Arg(32000);
BENCHMARK(BM_TweenyFloatTweens)->Arg(1000)->Arg(10000)->Arg(32000);

// Prints the usual table, then ours against tweeny per size from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("per_tween");
            // The name carries the size, as in "BM_OurFloatTweens/1000", which is the key Find
            // rebuilds.
            if (it != run.counters.end()) perTween_[run.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %14s %14s %14s %10s %10s\n", "tweens", "ours ns", "ours bound ns",
                    "tweeny ns", "ratio", "bound ratio");
        for (const char* size : {"1000", "10000", "32000"}) {
            double ours = Find("BM_OurFloatTweens/", size);
            double bound = Find("BM_OurBoundFloatTweens/", size);
            double peer = Find("BM_TweenyFloatTweens/", size);
            // Zero means the benchmark did not run, for instance because of a filter; without both
            // sides there is no ratio, so the row is dropped. A missing bound run only shows as
            // 0.0.
            if (ours <= 0 || peer <= 0) continue;
            // Seconds become nanoseconds. Ratios are tweeny over ours, so 10 ns against 5 ns
            // prints 2.0x, and above 1 ours is cheaper.
            std::printf("%-8s %14.2f %14.2f %14.2f %9.1fx %9.1fx\n", size, ours * 1e9, bound * 1e9,
                        peer * 1e9, peer / ours, bound > 0 ? peer / bound : 0.0);
        }
    }

  private:
    double Find(const std::string& prefix, const char* size) const {
        auto it = perTween_.find(prefix + size);
        return it == perTween_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> perTween_;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv first, so whatever remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
