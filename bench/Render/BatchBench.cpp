// Draw calls and frame rate in a window, with meshes that share a mesh and material drawn
// together against one draw call for each: the inventory with 10 to 5,000 owned figures and a
// fight of ten fighters. Run under Xvfb with DISPLAY set; every case is skipped without one.
//
//   bench_render_batch                    all cases, batched and unbatched side by side
//   bench_render_batch --screenshot=FILE --scene=inventory|fight [--figures=N] [--unbatched]
//                                         writes a PNG of a steady frame and exits

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "App/Program.h"
#include "App/Scene/FightAutoplay.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/OwnedCollection.h"
#include "Support/TempFolder.h"

namespace {

constexpr int kInventoryPhase = 5;
constexpr int kFightPhase = 4;

// The game in a window past the tutorial, owning `figures` figures of the five kinds in turn.
class Game {
  public:
    Game(int figures, int power, uint64_t seed) {
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Directories::Configure(folder_.path());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        bench_support::OwnFiguresPastTheTutorial(figures, power);
        std::string error;
        ff::app::ProgramOptions options;
        options.seed = seed;
        options.startFramework = false;
        options.headless = false;
        program_ = ff::app::Program::Start(options, error);
        if (program_) program_->engine().RunFrames(2);
    }
    ~Game() {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    bool windowed() const { return program_ && program_->runtime().IsWindowed(); }
    ff::Engine& engine() { return program_->engine(); }
    ff::Renderer& renderer() { return program_->runtime().renderer(); }
    void Stop() { program_.reset(); }

  private:
    bench_support::TempFolder folder_{"ff-batch-bench"};
    std::unique_ptr<ff::app::Program> program_;
};

// The inventory open on its first wall.
std::unique_ptr<Game> OpenInventory(int figures) {
    auto game = std::make_unique<Game>(figures, 0, 3);
    if (!game->windowed()) return game;
    GamePlayManager::Instance()->GoToInventoryScene(kInventoryPhase);
    game->engine().RunFrames(60);
    if (GamePlayManager::Instance()->CurrentGamePhaseNo != kInventoryPhase) game->Stop();
    return game;
}

std::vector<Figure*> Enemies() {
    std::vector<Figure*> out;
    for (const auto& f :
         FightGameplayManager::Instance()->EnemySideFightManager->EnemySideInGameFigures)
        if (f) out.push_back(f.Get());
    return out;
}

// Places the player's five figures the way the bot does, until it is the player's turn.
bool PlaceFigures(ff::Engine& engine) {
    for (int frame = 0; frame < 60 * 60; ++frame) {
        FightGameplayManager* fight = FightGameplayManager::Instance();
        if (fight->TourStatus == FightGameplayManager::TourStatuses::Player)
            return fight->PlayerSideInGameFigures.size() == 5;
        if (auto gesture = ff::app::NextFightGesture()) {
            ff::Input::PlayScript(*gesture);
            engine.RunFrames(gesture->LastFrame() + 2);
        } else {
            engine.RunFrames(1);
        }
    }
    return false;
}

// A generated level-40 fight with five enemies and the player's five figures placed.
std::unique_ptr<Game> PlacedFight() {
    for (uint64_t seed = 1; seed < 64; ++seed) {
        auto game = std::make_unique<Game>(5, 200, seed);
        if (!game->windowed()) return game;
        GamePlayManager::Instance()->GoToFightScene(kFightPhase);
        game->engine().RunFrames(4 * 60);
        if (Enemies().size() == 5 && PlaceFigures(game->engine())) return game;
    }
    return nullptr;
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Steady frames of `game`, batched when the case's argument `batchedArg` is 1.
void Frames(benchmark::State& state, Game* game, int batchedArg) {
    if (!game || !game->windowed()) {
        state.SkipWithError(
            "no display (run under Xvfb with DISPLAY set), or the scene did not open");
        return;
    }
    game->renderer().SetBatching(state.range(batchedArg) != 0);
    game->engine().RunFrames(10);  // the first frames upload what the other mode did not use
    for (auto _ : state) game->engine().Step();
    state.counters["draw_calls"] = game->renderer().drawCalls();
    size_t meshes = 0, meshCalls = 0;
    for (const ff::CameraPass& pass : game->renderer().lastFrame().passes) {
        meshes += pass.opaque.size() + pass.transparent.size() + pass.front.size();
        meshCalls +=
            pass.opaqueBatches.size() + pass.transparentBatches.size() + pass.frontBatches.size();
    }
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["mesh_calls"] = static_cast<double>(meshCalls);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakResidentMb();
}

// Arguments: owned figures, batching (0 = off, 1 = on).
void BM_InventoryWindow(benchmark::State& state) {
    std::unique_ptr<Game> game = OpenInventory(static_cast<int>(state.range(0)));
    Frames(state, game.get(), 1);
}
BENCHMARK(BM_InventoryWindow)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->ArgNames({"figures", "batched"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Argument: batching (0 = off, 1 = on). Ten fighters standing in the player's turn.
void BM_FightWindow(benchmark::State& state) {
    std::unique_ptr<Game> game = PlacedFight();
    Frames(state, game.get(), 0);
}
BENCHMARK(BM_FightWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("batched")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

int Screenshot(const std::string& path, const std::string& scene, int figures, bool batched) {
    std::unique_ptr<Game> game = scene == "fight" ? PlacedFight() : OpenInventory(figures);
    if (!game || !game->windowed()) {
        std::fprintf(stderr, "bench_render_batch: no display, or the %s did not open\n",
                     scene.c_str());
        return 1;
    }
    game->renderer().SetBatching(batched);
    game->engine().RunFrames(2);
    bool written = false;
    auto taken = game->renderer().ScreenshotTaken().Subscribe(
        [&](const std::string&, bool ok) { written = ok; });
    game->renderer().RequestScreenshot(path);
    game->engine().Step();
    std::printf("%s %s: %u draw calls\n", written ? "wrote" : "failed to write", path.c_str(),
                game->renderer().drawCalls());
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shot, scene = "inventory";
    int figures = 100;
    bool batched = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) shot = argv[i] + 13;
        if (std::strncmp(argv[i], "--scene=", 8) == 0) scene = argv[i] + 8;
        if (std::strncmp(argv[i], "--figures=", 10) == 0)
            figures = std::max(1, std::atoi(argv[i] + 10));
        if (std::strcmp(argv[i], "--unbatched") == 0) batched = false;
    }
    if (!shot.empty()) return Screenshot(shot, scene, figures, batched);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
