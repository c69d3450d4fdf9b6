// The game scene headless: a reload from the level end to the first frame of the rebuilt
// scene, a cold build of the scene, and the cost of one frame in each phase.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Program.h"
#include "App/Scene/GameScene.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/TempFolder.h"

namespace {

// The scene writes analytics records and may save files: into a folder of the bench's own.
const std::string& BenchDataDir() {
    static bench_support::TempFolder folder{"ff-game-bench"};
    return folder.path();
}

// The program's systems, headless, with the game scene loaded.
class HeadlessGame {
  public:
    HeadlessGame() {
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Directories::Configure(BenchDataDir());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        // As the program runs, without the framework services, whose worker threads and files
        // are not what the frame costs.
        std::string error;
        ff::app::ProgramOptions options;
        options.seed = 3;
        options.startFramework = false;
        program_ = ff::app::Program::Start(options, error);
        program_->engine().RunFrames(2);
    }
    ~HeadlessGame() {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    ff::Engine& engine() { return program_->engine(); }

  private:
    std::unique_ptr<ff::app::Program> program_;
};

void BM_SceneReloadAfterLevelEnd(benchmark::State& state) {
    HeadlessGame game;
    for (auto _ : state) {
        GamePlayManager::Instance()->LoadMainMenu(true);
        game.engine().Step();  // the level's last frame; the reload runs at its end
        game.engine().Step();  // the first frame of the rebuilt scene
    }
    state.counters["objects"] = static_cast<double>(game.engine().scene().ObjectCount());
}
BENCHMARK(BM_SceneReloadAfterLevelEnd)->Unit(benchmark::kMillisecond);

void BM_ColdSceneBuildAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessGame game;  // content read, scene built, two frames run
        benchmark::DoNotOptimize(GamePlayManager::Instance());
    }
}
BENCHMARK(BM_ColdSceneBuildAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_FrameInPhase(benchmark::State& state) {
    HeadlessGame game;
    const int phase = static_cast<int>(state.range(0));
    if (phase != 0) {
        GamePlayManager::Instance()->ChangeGamePhase(phase);
        game.engine().RunFrames(3);
    }
    if (GamePlayManager::Instance()->CurrentGamePhaseNo != phase)
        state.SkipWithError("phase not reached");
    for (auto _ : state) game.engine().Step();
}
BENCHMARK(BM_FrameInPhase)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
