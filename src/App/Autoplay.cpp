#include "App/Autoplay.h"

#include <vector>

#include "App/Scene/FightAutoplay.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/RectTransform.h"

namespace ff::app {
namespace {

constexpr int kMostFightFrames = 60 * 600;

class Bot {
  public:
    explicit Bot(Engine& engine) : engine_(engine) {}

    // Plays one level; empty on success, else the screen it could not pass.
    std::string PlayLevel(bool& won) {
        if (!Game()) return "no game scene";
        if (Game()->CurrentGamePhaseNo == 0) {
            if (std::string problem = MaybeCraft(); !problem.empty()) return problem;
        }
        if (Game()->CurrentGamePhaseNo == 0) {
            if (!Tap("FightButton")) return "no fight button";
            if (Game()->CurrentGamePhaseNo != 4) return "no living figure to fight with";
        }
        if (!PlayFight()) return "the fight did not end";
        Frames(110);  // the end screen's pause and its decline button's delay
        if (Shows("SuccessUI")) {
            won = true;
            if (!Tap("SuccessNoThanksButton")) return "cannot pass the win screen";
            Frames(100);  // the rank view settles
            if (!Tap("WorldWideContinueButton")) return "cannot pass the rank view";
        } else if (Shows("FailUI")) {
            won = false;
            if (!Tap("FailNoThanksButton")) return "cannot pass the loss screen";
        } else {
            return "no end screen after the fight";
        }
        Frames(4);
        if (DataManager::LoadInventoryForRepair()) Repair();
        return {};
    }

    // The first launch asks for consent over the game; the bot answers it as a player would.
    void AnswerConsent() {
        for (int frame = 0; frame < 60 * 5; frame += 10) {
            if (Tap("Accept Button")) {
                Frames(30);
                return;
            }
            Frames(10);
        }
    }

  private:
    GamePlayManager* Game() { return GamePlayManager::Instance(); }
    void Frames(int n) { engine_.RunFrames(n); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60)); }
    void TapAt(Vector2 screen) {
        TouchScript script;
        script.Tap(0, screen);
        Input::PlayScript(script);
        Frames(4);
    }
    Vector2 ScreenOf(Vector3 world) {
        const Vector3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    bool Shows(const std::string& name) {
        GameObject* o = engine_.scene().Find(name);
        return o && o->activeInHierarchy();
    }
    bool Tap(const std::string& button) {
        GameObject* o = engine_.scene().Find(button);
        auto* rect = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
        if (!rect) return false;
        TapAt(rect->ScreenRect().center());
        return true;
    }
    void Drag(Vector2 from, Vector2 to, int frames, int hold = 3) {
        TouchScript script;
        script.Press(0, from).Drag(0, frames, from, to).Release(frames + hold);
        Input::PlayScript(script);
        Frames(frames + hold + 2);
    }

    // Buys the first package the gold covers; skips buying when none.
    std::string MaybeCraft() {
        auto* shop = Game()->FigurePackageShoppingManager.Get();
        if (!shop) return {};
        for (const auto& holder : shop->CardHolders) {
            if (!holder || holder->IsOnlyRewarded() || holder->Price() > DataManager::Currency())
                continue;
            TapAt(ScreenOf(holder->transform().position() + Vector3{0, 1, 0}));
            if (shop->SelectedCardHolder.Get() != holder.Get()) return "cannot select a package";
            if (!Tap("BuyWithGoldButton")) return "no buy button";
            Seconds(1.0f);
            if (!Tap("PickPackageButton")) return "no pick button";
            Seconds(1.5f);
            return Craft();
        }
        return {};
    }
    std::string Craft() {
        if (Game()->CurrentGamePhaseNo != 1) return "the package was not bought";
        if (!OpenPackage()) return "the package did not open";
        if (!MergeAllParts()) return "the parts did not merge";
        Seconds(1.5f);
        if (Game()->CurrentGamePhaseNo != 2) return "painting did not start";
        if (!Tap("DoneButton")) return "no done button while painting";
        Seconds(1.5f);
        if (!PoseToTheEnd()) return "the figure could not be posed";
        return {};
    }
    bool OpenPackage() {
        auto* opening = Game()->FigurePackageOpeningGameplayManager.Get();
        for (int i = 0; i < 12; ++i) {
            Drag({200, 960}, {900, 960}, 30, 1);
            if (opening->CurrentFigurePackage && opening->CurrentFigurePackage->IsOpened) {
                Seconds(2.0f);
                return true;
            }
        }
        return false;
    }
    bool MergeAllParts() {
        auto* merging = Game()->FigurePartsMergingGameplayManager.Get();
        for (int round = 0; round < 4 && merging->IsActive; ++round)
            for (const auto& part : std::vector(merging->MergeableFigureParts)) {
                if (!merging->IsActive) break;
                if (!part || !part->IsSelectable || !part->gameObject()->activeInHierarchy())
                    continue;
                const Vector3 platform = merging->MergingPreview->transform().position();
                Drag(ScreenOf(part->transform().position()),
                     ScreenOf(platform + Vector3{0, 0.7f, -0.4f}), 20);
                Seconds(1.5f);
            }
        Seconds(1.0f);
        return !merging->IsActive;
    }
    bool PoseToTheEnd() {
        auto* posing = Game()->FigurePosingGameplayManager.Get();
        for (int i = 0; i < 8 && posing->IsActive; ++i) {
            FigurePose* pose = posing->CurrentPose();
            if (!pose) break;
            Drag(ScreenOf(pose->HoldObject->transform().position()),
                 ScreenOf(pose->GetHoldObjectTargetPos(true)), 40, 30);
            Seconds(1.0f);
        }
        Seconds(2.0f);
        return !posing->IsActive;
    }
    bool PlayFight() {
        for (int frame = 0; frame < kMostFightFrames;) {
            FightGameplayManager* fight = FightGameplayManager::Instance();
            if (!fight) return false;
            if (fight->FightEndTime >= 0 && !Game()->GameState) return true;
            if (auto gesture = NextFightGesture()) {
                Input::PlayScript(*gesture);
                Frames(gesture->LastFrame() + 2);
                frame += gesture->LastFrame() + 2;
            } else {
                Frames(1);
                ++frame;
            }
        }
        return false;
    }
    // Opens each fallen figure on the shelf and repairs it, free or for gold when shown.
    void Repair() {
        if (!Tap("InventoryButton")) return;
        Frames(60);
        for (const std::string& id : FigureInventoryManager::Instance()->GetSavedFigureIDs()) {
            if (!FigureInventoryManager::Instance()->GetFigureIsDeadStatus(id)) continue;
            GameObject* holder = engine_.scene().Find("FigureHolder " + id);
            if (!holder || !holder->activeInHierarchy()) continue;
            TapAt(ScreenOf(holder->transform().position() + Vector3{0, 1, 0}));
            Frames(40);
            if (!Tap("RepairForFreeButton")) Tap("InViewRepairPurchaseButton");
            Tap("ExitFigureViewButton");
            Frames(40);
        }
        Tap("ExitInventoryButton");
        Frames(4);
    }

    Engine& engine_;
};

}  // namespace

std::string RunAutoplay(Engine& engine, const AutoplayRun& run) {
    Bot bot(engine);
    engine.RunFrames(2);
    bot.AnswerConsent();
    for (int level = 1; run.levels < 0 || level <= run.levels; ++level) {
        bool won = false;
        if (std::string problem = bot.PlayLevel(won); !problem.empty())
            return "level " + std::to_string(level) + ": " + problem;
        if (run.line)
            run.line("autoplay: level " + std::to_string(level) + (won ? " win" : " loss") +
                     " gold " + std::to_string(DataManager::Currency()) + " rank " +
                     std::to_string(DataManager::WorldWideRank()));
    }
    return {};
}

}  // namespace ff::app
