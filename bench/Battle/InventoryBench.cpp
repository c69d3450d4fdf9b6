// The inventory with 10 to 5,000 owned figures: opening it (the shelves built and the frame
// that follows) and a steady frame of it, headless, and its frame rate and peak memory in a
// window (run under Xvfb with DISPLAY set; skipped without a display). All should follow what
// the camera can see, not the size of the collection.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Program.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/OwnedCollection.h"
#include "Support/TempFolder.h"

namespace {

constexpr int kInventoryPhase = 5;

// The game headless, past the tutorial, owning `figures` figures of the five kinds in turn,
// with the inventory phase open.
class OpenInventory {
  public:
    explicit OpenInventory(int figures, bool headless = true) {
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Directories::Configure(folder_.path());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        bench_support::OwnFiguresPastTheTutorial(figures);
        std::string error;
        ff::app::ProgramOptions options;
        options.seed = 3;
        options.startFramework = false;
        options.headless = headless;
        program_ = ff::app::Program::Start(options, error);
        if (!program_) return;
        program_->engine().RunFrames(2);
        GamePlayManager::Instance()->GoToInventoryScene(kInventoryPhase);
        program_->engine().RunFrames(60);
    }
    ~OpenInventory() {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    bool ready() const {
        return program_ && GamePlayManager::Instance()->CurrentGamePhaseNo == kInventoryPhase &&
               InventorySceneManager::Instance();
    }
    ff::Engine& engine() { return program_->engine(); }
    bool windowed() { return program_ && program_->runtime().IsWindowed(); }

  private:
    bench_support::TempFolder folder_{"ff-inventory-bench"};
    std::unique_ptr<ff::app::Program> program_;
};

void Count(benchmark::State& state, OpenInventory& game) {
    state.counters["objects"] = static_cast<double>(game.engine().scene().ObjectCount());
    state.counters["shelved"] =
        static_cast<double>(InventorySceneManager::Instance()->InventoryFigureHolders.size());
}

// The shelves built afresh and the frame after, which also takes down the last build.
void BM_InventoryOpening(benchmark::State& state) {
    OpenInventory game(static_cast<int>(state.range(0)));
    if (!game.ready()) {
        state.SkipWithError("the inventory did not open");
        return;
    }
    for (auto _ : state) {
        InventorySceneManager::Instance()->SpawnInventory();
        game.engine().Step();
    }
    Count(state, game);
}
BENCHMARK(BM_InventoryOpening)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

void BM_InventorySteadyFrame(benchmark::State& state) {
    OpenInventory game(static_cast<int>(state.range(0)));
    if (!game.ready()) {
        state.SkipWithError("the inventory did not open");
        return;
    }
    for (auto _ : state) game.engine().Step();
    Count(state, game);
}
BENCHMARK(BM_InventorySteadyFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

void BM_InventoryFrameWindow(benchmark::State& state) {
    OpenInventory game(static_cast<int>(state.range(0)), /*headless=*/false);
    if (!game.windowed()) {
        state.SkipWithError("no display: run under Xvfb (DISPLAY=:99)");
        return;
    }
    if (!game.ready()) {
        state.SkipWithError("the inventory did not open");
        return;
    }
    for (auto _ : state) game.engine().Step();
    Count(state, game);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_InventoryFrameWindow)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
