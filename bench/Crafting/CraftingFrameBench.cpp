// Headless frames of the crafting stages at their busiest: merging with every loose part of a
// figure in flight, painting while drops of colour keep landing; an idle shop frame of the same
// run for the ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Program.h"
#include "App/Scene/ScriptedPlayer.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/TempFolder.h"

namespace {

// The game headless, played by the game's scripted player up to a crafting stage.
class CraftingGame {
  public:
    CraftingGame() {
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Directories::Configure(folder_.path());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        std::string error;
        ff::app::ProgramOptions options;
        options.seed = 5;
        options.startFramework = false;
        program_ = ff::app::Program::Start(options, error);
        player_ = std::make_unique<ff::app::ScriptedPlayer>(program_->engine());
        Frames(2);
    }
    ~CraftingGame() {
        player_.reset();
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    ff::Engine& engine() { return program_->engine(); }
    GamePlayManager& game() { return *GamePlayManager::Instance(); }
    void Frames(int n) { engine().RunFrames(n); }

    // Buys from the first holder, opens the package; true once merging runs.
    bool ReachMerging() {
        auto* shop = game().FigurePackageShoppingManager.Get();
        if (!shop || shop->CardHolders.empty() || !player_->SelectHolder(*shop->CardHolders[0]))
            return false;
        if (!player_->TapWhenReady("BuyWithGoldButton", 5)) return false;
        // A fresh store plays the tutorial, which shows the take button after a swipe.
        if (!player_->TapWhenReady("PickPackageButton", 1.5f)) {
            player_->SwipePackages();
            if (!player_->TapWhenReady("PickPackageButton", 5)) return false;
        }
        player_->Seconds(1.5f);
        return player_->OpenPackage() && game().FigurePartsMergingGameplayManager->IsActive;
    }
    // Assembles the figure at once; true once painting runs.
    bool ReachPainting() {
        if (!ReachMerging()) return false;
        game().FigurePartsMergingGameplayManager->MergeCompleted();
        Frames(120);
        return game().CurrentGamePhaseNo == 2 && game().DropPaintingGameplayManager->CurrentFigure;
    }

  private:
    bench_support::TempFolder folder_{"ff-craft-bench"};
    std::unique_ptr<ff::app::Program> program_;
    std::unique_ptr<ff::app::ScriptedPlayer> player_;  // exact touches
};

// The baseline: the game is built before the loop, so its start-up is not in the time per frame.
void BM_ShopFrameIdle(benchmark::State& state) {
    CraftingGame game;
    for (auto _ : state) game.engine().Step();
}
BENCHMARK(BM_ShopFrameIdle)->Unit(benchmark::kMicrosecond);

// Every loose part is tossed up again each second, so the frames measured are frames of
// bodies flying, landing and checking themselves.
void BM_MergingFrameWithPartsInFlight(benchmark::State& state) {
    CraftingGame game;
    if (!game.ReachMerging()) {
        state.SkipWithError("merging not reached");
        return;
    }
    auto* merging = game.game().FigurePartsMergingGameplayManager.Get();
    int frame = 0;
    for (auto _ : state) {
        // True at frames 0, 60, 120 and so on, so the first measured frame already has parts in
        // flight. The toss itself is kept out of the timing.
        if (frame++ % 60 == 0) {
            state.PauseTiming();
            float side = -1.0f;
            for (const auto& part : merging->MergeableFigureParts)
                if (part && part->IsSelectable && part->Rb) {
                    part->Rb->SetVelocity({side, 5.0f, 0.5f});
                    // Flips only after a part is really tossed, so neighbours in flight go to
                    // opposite sides: -1, 1, -1.
                    side = -side;
                }
            state.ResumeTiming();
        }
        game.engine().Step();
    }
    // Taken from the length of the list less one entry, not from the number tossed, which the
    // tests above can make smaller.
    state.counters["parts"] = static_cast<double>(merging->MergeableFigureParts.size() - 1);
}
BENCHMARK(BM_MergingFrameWithPartsInFlight)->Unit(benchmark::kMicrosecond);

// A drop lands on the next part every tenth of a second; every part floods from its impact.
void BM_PaintingFrameWhileDropping(benchmark::State& state) {
    CraftingGame game;
    if (!game.ReachPainting()) {
        state.SkipWithError("painting not reached");
        return;
    }
    auto* painting = game.game().DropPaintingGameplayManager.Get();
    // A reference into the current figure, not a copy, so the figure must outlive the loop.
    const auto& parts = painting->CurrentFigure->PaintableParts;
    int frame = 0;
    size_t next = 0;
    for (auto _ : state) {
        // Unlike the toss in the merging benchmark, the paint call is timed: its cost is spread
        // over six frames. The empty test also keeps the modulo below from dividing by zero.
        if (frame++ % 6 == 0 && !parts.empty()) {
            PaintableFigurePart* part = parts[next++ % parts.size()].Get();
            // next has already moved on, so the first drop paints part 0 with palette 1. With four
            // parts the fifth drop is back at part 0, now with palette 5. At least six palettes
            // must exist.
            const ff::Color color = painting->ColorDropPalettes[next % 6]->Color;
            painting->PaintTargetObjectToCurrentColor(part, part->transform().position(), color,
                                                      true, false);
        }
        game.engine().Step();
    }
    state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_PaintingFrameWhileDropping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
