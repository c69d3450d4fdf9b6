// Cost of a job posted to the main thread through ThreadUtility and run by the pump.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "Core/ThreadUtility.h"

namespace {

// Makes the benchmark's threads workers: the main thread becomes a parked thread that lives
// for the whole run (an ended thread's id could be handed to a benchmark thread again).
void BindMainThreadElsewhere() {
    static bool bound = [] {
        std::promise<void> boundPromise;
        std::thread([&boundPromise] {
            Orvane::ThreadUtility::SetMainThreadId();
            boundPromise.set_value();
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }).detach();
        boundPromise.get_future().wait();
        return true;
    }();
    (void)bound;
}

}  // namespace

// Post a batch from a worker, then pump it (here, standing in for the main thread): the
// full cost per job.
static void BM_PostedJobPostAndRun(benchmark::State& state) {
    BindMainThreadElsewhere();
    const int batch = static_cast<int>(state.range(0));
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            Orvane::ThreadUtility::ExecuteOnMainThread([&ran] { ++ran; });
        Orvane::ThreadUtility::InvokeAwaitingCallbacks();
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
        if (state.thread_index() == 0) Orvane::ThreadUtility::InvokeAwaitingCallbacks();
    }
    if (state.thread_index() == 0) Orvane::ThreadUtility::InvokeAwaitingCallbacks();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedJobContended)->Threads(2)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
