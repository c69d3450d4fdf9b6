// The headless frame cost of a fight with ten fighters acting (five of the player's against
// five enemies, every one of them attacking in turn so that jumps, missiles, shakes and
// labels keep running), beside a frame of the same fight with everybody standing still.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Program.h"
#include "App/Scene/FightAutoplay.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/TempFolder.h"

namespace {

constexpr int kAttackEvery = 30;       // frames between two attacks
constexpr int kUnbreakable = 1000000;  // power, so that nobody falls during the run

// A generated level's fight with five figures placed, in the player's tour.
class PlacedFight {
  public:
    PlacedFight() {
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Directories::Configure(folder_.path());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        const char* kinds[] = {"Knight", "Archer", "Robot", "Wizard", "Dragon"};
        std::string inventory;
        for (int i = 0; i < 5; ++i) {
            const std::string id = std::string(kinds[i]) + "_" + std::to_string(i + 1);
            inventory += id + "#";
            ff::Settings::SetInt(id + PlayerPrefKeys::PowerSuffix, 200);
        }
        DataManager::SetPlayerFigureInventory(inventory);
        DataManager::SetCurrentFigureIDNo(5);
        DataManager::SetIsRepairTutorialCompleted(true);
        std::string error;
        ff::app::ProgramOptions options;
        options.startFramework = false;
        // A seed whose generated line-up has five enemies at level 40.
        for (uint64_t seed = 1; seed < 64 && !ready_; ++seed) {
            DataManager::SetCurrentLevel(40);
            options.seed = seed;
            program_ = ff::app::Program::Start(options, error);
            if (!program_) return;
            program_->engine().RunFrames(2);
            GamePlayManager::Instance()->GoToFightScene(4);
            program_->engine().RunFrames(4 * 60);
            if (Enemies().size() == 5) ready_ = Place();
            if (!ready_) program_.reset();
        }
        for (Figure* f : Everybody()) f->Power = kUnbreakable;
    }
    ~PlacedFight() {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    bool ready() const { return ready_; }
    ff::Engine& engine() { return program_->engine(); }

    std::vector<Figure*> Everybody() {
        std::vector<Figure*> out;
        for (const auto& f : FightGameplayManager::Instance()->PlayerSideInGameFigures)
            if (f) out.push_back(f.Get());
        for (Figure* f : Enemies()) out.push_back(f);
        return out;
    }

  private:
    std::vector<Figure*> Enemies() {
        std::vector<Figure*> out;
        for (const auto& f :
             FightGameplayManager::Instance()->EnemySideFightManager->EnemySideInGameFigures)
            if (f) out.push_back(f.Get());
        return out;
    }
    bool Place() {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            FightGameplayManager* fight = FightGameplayManager::Instance();
            if (fight->TourStatus == FightGameplayManager::TourStatuses::Player)
                return fight->PlayerSideInGameFigures.size() == 5;
            if (auto gesture = ff::app::NextFightGesture()) {
                ff::Input::PlayScript(*gesture);
                engine().RunFrames(gesture->LastFrame() + 2);
            } else {
                engine().RunFrames(1);
            }
        }
        return false;
    }

    bench_support::TempFolder folder_{"ff-fight-bench"};
    std::unique_ptr<ff::app::Program> program_;
    bool ready_ = false;
};

void BM_FightFrameTenFightersActing(benchmark::State& state) {
    PlacedFight fight;
    if (!fight.ready()) {
        state.SkipWithError("no fight with five enemies could be set up");
        return;
    }
    std::vector<Figure*> all = fight.Everybody();
    size_t next = 0;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kAttackEvery == 0) {
            // The next fighter strikes a fighter of the other side, round the ten.
            Figure* attacker = all[next % all.size()];
            Figure* target = all[(next + 5) % all.size()];
            // Blows of one point each way: the attack reads both powers as it starts.
            attacker->Power = target->Power = 1;
            attacker->Attack(*target);
            attacker->Power = target->Power = kUnbreakable;
            ++next;
        }
        fight.engine().Step();
    }
    state.counters["fighters"] = static_cast<double>(all.size());
}
BENCHMARK(BM_FightFrameTenFightersActing)->Unit(benchmark::kMicrosecond);

void BM_FightFrameTenFightersStill(benchmark::State& state) {
    PlacedFight fight;
    if (!fight.ready()) {
        state.SkipWithError("no fight with five enemies could be set up");
        return;
    }
    for (auto _ : state) fight.engine().Step();
}
BENCHMARK(BM_FightFrameTenFightersStill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
