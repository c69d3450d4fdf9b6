// Frame cost of a headless scene of many objects, each with one updating component, and the
// peak resident memory of the process after building it; the cost of tearing a scene of many
// roots down, at a scene load and through Destroy at the end of a frame (at once, or in many
// runs). The depth and pass variants show what a frame pays for deep trees and for
// components with nothing to do in a pass: compare them with BM_SceneFrame/1000 of the same
// run.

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

// Components at the bottom of chains of `depth` objects: a frame's activity checks should
// not grow with the depth while the tree stays as it is.
void BM_SceneFrameDeep(benchmark::State& state) {
    ff::Engine engine;
    constexpr int kCount = 1000;
    const int depth = static_cast<int>(state.range(0));
    for (int i = 0; i < kCount; ++i) {
        ff::GameObject* o = ff::GameObject::Create("Object");
        for (int d = 1; d < depth; ++d) o = ff::GameObject::Create("Object", o);
        o->AddComponent<Spinner>();
    }
    engine.Step();
    for (auto _ : state) engine.Step();
    state.counters["depth"] = depth;
    state.counters["ns_per_object"] = benchmark::Counter(
        kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrameDeep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// Many components that only hold data (renderers, colliders, markers) beside a few that
// update, and some under an inactive root (as prefab prototypes are).
struct Marker : ff::Component {};
void BM_SceneFrameMostlyIdle(benchmark::State& state) {
    ff::Engine engine;
    constexpr int kIdle = 10000;
    ff::GameObject* hidden = ff::GameObject::Create("Hidden");
    hidden->SetActive(false);
    for (int i = 0; i < kIdle; ++i)
        ff::GameObject::Create("Idle", i % 4 == 0 ? hidden : nullptr)->AddComponent<Marker>();
    for (int i = 0; i < 100; ++i) ff::GameObject::Create("Object")->AddComponent<Spinner>();
    engine.Step();
    for (auto _ : state) engine.Step();
    state.counters["ns_per_idle"] = benchmark::Counter(
        kIdle, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrameMostlyIdle)->Unit(benchmark::kMicrosecond);

// Roots with a component, a child and a running routine each.
void BuildRoots(int count) {
    for (int i = 0; i < count; ++i) {
        ff::GameObject* root = ff::GameObject::Create("Root");
        auto* spinner = root->AddComponent<Spinner>();
        ff::GameObject::Create("Child", root)->AddComponent<Spinner>();
        spinner->StartRoutine([]() -> ff::Routine { co_await ff::WaitForSeconds{100}; }());
    }
}

void BM_SceneTeardown(benchmark::State& state) {
    ff::Engine engine;
    const int roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BuildRoots(roots);
        state.ResumeTiming();
        engine.scene().ClearNonPersistent();  // what a scene load does
    }
    state.counters["roots"] = roots;
    state.SetComplexityN(roots);
}
BENCHMARK(BM_SceneTeardown)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_DestroyRootsAtEndOfFrame(benchmark::State& state) {
    ff::Engine engine;
    const int roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BuildRoots(roots);
        engine.Step();
        state.ResumeTiming();
        for (ff::GameObject* root : engine.scene().Roots()) ff::Destroy(root);
        engine.Step();
    }
    state.counters["roots"] = roots;
    state.SetComplexityN(roots);
}
BENCHMARK(BM_DestroyRootsAtEndOfFrame)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Destroys that reach the scene in many runs in one frame: each root's OnDestroy asks for
// the next root, or every root destroy follows a component destroy. A frame pays for the
// objects it destroys, however the requests are split.
struct DestroysNext : ff::Component {
    ff::Handle<ff::GameObject> next;
    void OnDestroy() override {
        if (ff::GameObject* o = next.Get()) ff::Destroy(o);
    }
};

// Each object's OnDestroy destroys the next, so one frame's destroys come in as many runs.
void ChainDestroys(const std::vector<ff::GameObject*>& all) {
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->AddComponent<DestroysNext>()->next = i + 1 < all.size() ? all[i + 1] : nullptr;
}

void DestroyRunSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_DestroyChainAtEndOfFrame(benchmark::State& state) {
    ff::Engine engine;
    const int roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BuildRoots(roots);
        std::vector<ff::GameObject*> all = engine.scene().Roots();
        ChainDestroys(all);
        engine.Step();
        state.ResumeTiming();
        ff::Destroy(all.front());
        engine.Step();
    }
    state.counters["roots"] = roots;
    state.SetComplexityN(roots);
}
BENCHMARK(BM_DestroyChainAtEndOfFrame)->Apply(DestroyRunSizes);

void BM_DestroyInterleavedAtEndOfFrame(benchmark::State& state) {
    ff::Engine engine;
    const int roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BuildRoots(roots);
        engine.Step();
        state.ResumeTiming();
        for (ff::GameObject* root : engine.scene().Roots()) {
            ff::Destroy(root->GetChild(0)->components().front().get());
            ff::Destroy(root);
        }
        engine.Step();
    }
    state.counters["roots"] = roots;
    state.SetComplexityN(roots);
}
BENCHMARK(BM_DestroyInterleavedAtEndOfFrame)->Apply(DestroyRunSizes);

// The same chain among the children of one parent, as a level's objects are.
void BM_DestroySiblingChainAtEndOfFrame(benchmark::State& state) {
    ff::Engine engine;
    const int count = static_cast<int>(state.range(0));
    ff::GameObject* level = ff::GameObject::Create("Level");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ff::GameObject*> all;
        for (int i = 0; i < count; ++i) all.push_back(ff::GameObject::Create("Child", level));
        ChainDestroys(all);
        engine.Step();
        state.ResumeTiming();
        ff::Destroy(all.front());
        engine.Step();
    }
    state.counters["children"] = count;
    state.SetComplexityN(count);
}
BENCHMARK(BM_DestroySiblingChainAtEndOfFrame)->Apply(DestroyRunSizes);

}  // namespace

BENCHMARK_MAIN();
