// Cost of a job posted to the main thread through ThreadUtility and run by the pump.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Core/ThreadUtility.h"
#include "Platform/Engine/MainThread.h"

namespace {

// Makes the benchmark's thread a worker: the main thread becomes a thread that has ended.
void BindMainThreadElsewhere() {
    static bool bound = [] {
        std::thread([] { Orvane::ThreadUtility::SetMainThreadId(); }).join();
        return true;
    }();
    (void)bound;
}

}  // namespace

// Post a batch from a worker, then pump it: the full cost per job.
static void BM_PostedJobPostAndRun(benchmark::State& state) {
    BindMainThreadElsewhere();
    const int batch = static_cast<int>(state.range(0));
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            Orvane::ThreadUtility::ExecuteOnMainThread([&ran] { ++ran; });
        ff::MainThread::Pump();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostedJobPostAndRun)->Arg(1)->Arg(64)->Arg(1024);

// Several threads post at once while one of them pumps, as worker threads and the frame loop
// do.
static void BM_PostedJobContended(benchmark::State& state) {
    BindMainThreadElsewhere();
    static std::atomic<long> ran{0};
    for (auto _ : state) {
        Orvane::ThreadUtility::ExecuteOnMainThread(
            [] { ran.fetch_add(1, std::memory_order_relaxed); });
        if (state.thread_index() == 0) ff::MainThread::Pump();
    }
    if (state.thread_index() == 0) ff::MainThread::Pump();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedJobContended)->Threads(2)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
