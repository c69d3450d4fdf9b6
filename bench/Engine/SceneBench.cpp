// Frame cost of a headless scene of many objects, each with one updating component, and the
// peak resident memory of the process after building it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "Platform/Engine/Engine.h"

namespace {

struct Spinner : ff::Component {
    float angle = 0;
    void Update() override {
        angle += 90.0f * ff::Time::DeltaTime();
        transform().SetLocalEulerAngles({0, angle, 0});
    }
};

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_SceneFrame(benchmark::State& state) {
    ff::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) ff::GameObject::Create("Object")->AddComponent<Spinner>();
    engine.Step();  // Start runs once; measure steady frames
    for (auto _ : state) engine.Step();
    state.counters["objects"] = count;
    state.counters["ns_per_object"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
