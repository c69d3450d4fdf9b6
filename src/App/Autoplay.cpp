#include "App/Autoplay.h"

// Sections: waiting and touching / the level / crafting / the fight / repair / the run.

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "App/Scene/Hand.h"
#include "App/Scene/ScriptedPlayer.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Battle/InventorySceneMovementController.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

constexpr int kPhaseShop = GamePhaseNo::Shop, kPhaseOpening = GamePhaseNo::Opening,
              kPhasePainting = GamePhaseNo::Painting, kPhasePosing = GamePhaseNo::Posing,
              kPhaseFight = GamePhaseNo::Fight, kPhaseInventory = GamePhaseNo::Inventory;
constexpr float kMostFightSeconds = 600;  // game time; a fight that lasts longer is stuck
constexpr float kMostStepSeconds = 30;    // game time for one screen to come up

const char* PhaseName(int phase) {
    switch (phase) {
        case kPhaseShop:
            return "the shop";
        case kPhaseOpening:
            return "opening and merging";
        case kPhasePainting:
            return "painting";
        case kPhasePosing:
            return "posing";
        case kPhaseFight:
            return "the fight";
        case kPhaseInventory:
            return "the inventory";
        default:
            return "an unknown phase";
    }
}

class Bot {
  public:
    Bot(Engine& engine, const AutoplayRun& run)
        : engine_(engine),
          run_(run),
          player_(engine, {.style = run.style, .seed = run.seed, .answerAds = true}) {}

    int play = 0;  // the play being played, from 1
    void Moment(const char* moment) {
        if (run_.moment) run_.moment(play, moment);
    }

    // ---------------------------------------------------------------------------------------
    // Waiting and touching
    // ---------------------------------------------------------------------------------------

    void Frames(int n) { player_.Frames(n); }
    void Seconds(float seconds) { player_.Seconds(seconds); }
    bool WaitUntil(const std::function<bool()>& done, float seconds) {
        return player_.WaitUntil(done, seconds);
    }
    bool TapWhenReady(const std::string& button, float seconds = kMostStepSeconds) {
        return player_.TapWhenReady(button, seconds);
    }
    bool Tap(const std::string& button) { return player_.Tap(button); }
    bool Shows(const std::string& name) { return player_.Shows(name); }

    // The screen a player would see, for reports.
    std::string Where() {
        if (!Game()) return "no game scene";
        std::string where = "phase " + std::to_string(Game()->CurrentGamePhaseNo) + " (" +
                            PhaseName(Game()->CurrentGamePhaseNo) + ")";
        for (const char* screen : {"SuccessUI", "FailUI", "WorldWideUI"})
            if (Shows(screen)) where += std::string(", ") + screen + " shown";
        if (const FullScreenAd ad = player_.Ad(); !ad.name.empty())
            where +=
                ", " + ad.name + " is up" + (ad.closeButton ? "" : " and cannot be closed yet");
        return where;
    }
    // What the bot waited for and did not see, and the screen it saw instead. An ad that
    // stays up is named as what it waited on.
    std::string Stuck(const std::string& what) {
        if (const FullScreenAd ad = player_.Ad(); !ad.name.empty() && !player_.WaitForNoAd())
            return what + ": waited for " + ad.name + " to close: the game shows " + Where();
        return what + ": the game shows " + Where();
    }

    // ---------------------------------------------------------------------------------------
    // The level
    // ---------------------------------------------------------------------------------------

    // Plays one level; empty on success, else the screen it could not pass.
    // `level` is the level played, as the screen counts it.
    std::string PlayLevel(bool& won, int& level) {
        level = DataManager::CurrentLevel() + 1;
        if (std::string problem = WaitForLevelStart(); !problem.empty()) return problem;
        level = DataManager::CurrentLevel() + 1;
        Moment(Game()->CurrentGamePhaseNo == kPhaseShop ? "start" : "inventory");
        // Fallen figures wait in the inventory: after a loss the level starts there, after a
        // win with losses the shop's inventory button leads there; the tutorial's power-up
        // waits there too.
        const bool powerUpLesson = TutorialManager::IsInTutorialNow() && HasLivingFigure();
        if (Game()->CurrentGamePhaseNo == kPhaseShop && (HasDeadFigure() || powerUpLesson)) {
            if (!TapWhenReady("InventoryButton")) return Stuck("no inventory button");
        }
        if (Game()->CurrentGamePhaseNo != kPhaseShop) {
            auto shelves = [&] {
                return Game()->CurrentGamePhaseNo == kPhaseInventory &&
                       !Game()->IsNextGameStageReadyToStart && Shows("FigureWallsPanel");
            };
            if (!WaitUntil(shelves, kMostStepSeconds)) return Stuck("the inventory did not open");
            if (Game()->CurrentGamePhaseNo == kPhaseInventory) Moment("inventory");
            if (powerUpLesson) {
                if (std::string problem = TakeFreePowerUp(); !problem.empty()) return problem;
            }
            if (std::string problem = Repair(); !problem.empty()) return problem;
        }
        // A crafted figure goes straight into the fight; else the shop's fight button leads there.
        if (std::string problem = MaybeCraft(); !problem.empty()) return problem;
        if (std::string problem = EnterFight(); !problem.empty()) return problem;
        if (!PlayFight()) return Stuck("the fight did not end");
        return PassEndScreens(won);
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
    // The painting stage of this scene once it has started; a reload brings a new one.
    Handle<StageGameplayManagerBase> paintingStarted_;
    Connection stageStarts_ =
        StageGameplayManagerBase::OnInitialized.Subscribe([this](StageGameplayManagerBase& stage) {
            if (GamePlayManager* game = Game();
                game && game->DropPaintingGameplayManager.Get() == &stage)
                paintingStarted_ = &stage;
        });
    void TapAt(Vector2 screen) { player_.TapAt(screen); }
    // A screen point where a touch reaches `target` (its own collider, not a neighbour's).
    std::optional<Vector2> PointOn(GameObject& target) { return player_.hand().PointOn(target); }
    bool AdIsUp() { return !player_.Ad().name.empty(); }

    // A level starts in the shop, or in the inventory after a loss; the screen settles first.
    std::string WaitForLevelStart() {
        auto ready = [&] {
            GamePlayManager* g = Game();
            if (!g || AdIsUp() || g->IsNextGameStageReadyToStart) return false;
            if (Tween::IsTweening(Camera::main()->transform())) return false;
            return (g->CurrentGamePhaseNo == kPhaseShop &&
                    (Shows("FightButton") || Shows("InventoryButton"))) ||
                   (g->CurrentGamePhaseNo == kPhaseInventory && Shows("ExitInventoryButton"));
        };
        if (!WaitUntil(ready, kMostStepSeconds)) return Stuck("the level did not start");
        Frames(2);
        return {};
    }

    std::string EnterFight() {
        if (Game()->CurrentGamePhaseNo == kPhaseShop) {
            if (!HasLivingFigure()) return Stuck("no living figure to fight with");
            if (!TapWhenReady("FightButton")) return Stuck("no fight button");
        } else if (Game()->CurrentGamePhaseNo != kPhaseFight) {
            return Stuck("the way to the fight is lost");
        }
        auto fighting = [&] {
            FightGameplayManager* fight = FightGameplayManager::Instance();
            return Game()->CurrentGamePhaseNo == kPhaseFight && fight && fight->IsActive;
        };
        if (!WaitUntil(fighting, kMostStepSeconds)) return Stuck("the fight did not start");
        Seconds(0.5f);
        Moment("fight");
        return {};
    }

    std::string PassEndScreens(bool& won) {
        auto endScreen = [&] { return Shows("SuccessUI") || Shows("FailUI"); };
        if (!WaitUntil(endScreen, kMostStepSeconds)) return Stuck("no end screen after the fight");
        won = Shows("SuccessUI");
        Seconds(1.2f);  // the panel pops in, its buttons follow
        Moment(won ? "win" : "loss");
        const uint64_t loads = SceneManager::LoadCount();
        if (won) {
            // In the tutorial the win offers only the free multiplier, and counts it up.
            const char* pass = TutorialManager::IsInTutorialNow()
                                   ? "FreeGetCurrencyMultiplierButton"
                                   : "SuccessNoThanksButton";
            if (!TapWhenReady(pass)) return Stuck("cannot pass the win screen");
            // The rank view hides its continue button while the player's row moves.
            if (!WaitUntil([&] { return Shows("WorldWideUI"); }, kMostStepSeconds))
                return Stuck("no rank view after the win");
            Seconds(2.0f);
            Moment("rank");
            if (!TapWhenReady("WorldWideContinueButton")) return Stuck("cannot pass the rank view");
        } else if (!TapWhenReady("FailNoThanksButton")) {
            return Stuck("cannot pass the loss screen");
        }
        // The level ends with an interstitial, then the scene reloads.
        auto reloaded = [&] { return SceneManager::LoadCount() > loads && Game(); };
        if (!WaitUntil(reloaded, kMostStepSeconds)) return Stuck("the level did not end");
        return {};
    }

    // ---------------------------------------------------------------------------------------
    // Crafting
    // ---------------------------------------------------------------------------------------

    static bool HasDeadFigure() {
        FigureInventoryManager* inventory = FigureInventoryManager::Instance();
        if (!inventory) return false;
        for (const std::string& id : inventory->GetSavedFigureIDs())
            if (inventory->GetFigureIsDeadStatus(id)) return true;
        return false;
    }
    static bool HasLivingFigure() {
        FigureInventoryManager* inventory = FigureInventoryManager::Instance();
        if (!inventory) return false;
        for (const std::string& id : inventory->GetSavedFigureIDs())
            if (!inventory->GetFigureIsDeadStatus(id)) return true;
        return false;
    }

    // Buys the first package the gold covers; with no gold and no living figure left, the
    // video-only holder or a video buy keeps the player in the game.
    std::string MaybeCraft() {
        auto* shop = Game()->FigurePackageShoppingManager.Get();
        if (!shop) return {};
        CardHolder* chosen = nullptr;
        bool withVideo = false;
        for (const auto& holder : shop->CardHolders)
            if (holder && !holder->IsOnlyRewarded() && holder->Price() <= DataManager::Currency()) {
                chosen = holder.Get();
                break;
            }
        if (!chosen && !HasLivingFigure() && !shop->CardHolders.empty() && shop->CardHolders[0]) {
            chosen = shop->CardHolders[0].Get();
            withVideo = true;
        }
        if (!chosen) return {};
        if (!player_.SelectHolder(*chosen)) return Stuck("cannot select a package");
        const char* buy =
            withVideo || chosen->IsOnlyRewarded() ? "BuyWithVideoButton" : "BuyWithGoldButton";
        if (!TapWhenReady(buy)) return Stuck(std::string("no ") + buy);
        // The tutorial shows the take button only after a swipe through the packages.
        if (!TapWhenReady("PickPackageButton", 1.5f)) {
            player_.SwipePackages();
            if (!TapWhenReady("PickPackageButton")) return Stuck("no pick button");
        }
        return Craft();
    }

    std::string Craft() {
        auto opening = [&] { return Game()->CurrentGamePhaseNo == kPhaseOpening; };
        if (!WaitUntil(opening, kMostStepSeconds)) return Stuck("the package was not bought");
        Seconds(1.5f);
        Moment("opening");
        if (!player_.OpenPackage()) return Stuck("the package did not open");
        Moment("merging");
        if (!player_.MergeAllParts()) return Stuck("the parts did not merge");
        auto painting = [&] {
            auto* p = Game()->DropPaintingGameplayManager.Get();
            return Game()->CurrentGamePhaseNo == kPhasePainting && p && paintingStarted_ == p &&
                   !Game()->IsNextGameStageReadyToStart;
        };
        if (!WaitUntil(painting, kMostStepSeconds)) return Stuck("painting did not start");
        Seconds(0.5f);
        Moment("painting");
        // The tutorial shows the done button once a few parts have colour.
        if (!TapWhenReady("DoneButton", 1.0f)) {
            PaintUntilDoneShows();
            if (!TapWhenReady("DoneButton")) return Stuck("no done button while painting");
        }
        auto posing = [&] {
            auto* p = Game()->FigurePosingGameplayManager.Get();
            return Game()->CurrentGamePhaseNo == kPhasePosing && p && p->IsActive &&
                   p->CurrentPose();
        };
        if (!WaitUntil(posing, kMostStepSeconds)) return Stuck("painting did not end");
        Moment("posing");
        if (!PoseToTheEnd()) return Stuck("the figure could not be posed");
        auto fight = [&] { return Game()->CurrentGamePhaseNo == kPhaseFight; };
        if (!WaitUntil(fight, kMostStepSeconds)) return Stuck("posing did not end");
        return {};
    }
    // Carries drops from the pots onto the parts, one pot after the other, aimed so that each
    // lands on its part. Only pots whose middle is on the screen are taken: a finger cannot
    // start at a pot past the screen's edge (on a narrow screen the row runs past it).
    void PaintUntilDoneShows() {
        auto* painting = Game()->DropPaintingGameplayManager.Get();
        PaintingFigure* figure = painting ? painting->CurrentFigure.Get() : nullptr;
        if (!figure || painting->ColorDropPalettes.empty()) return;
        std::vector<size_t> pots;
        for (size_t p = 0; p < painting->ColorDropPalettes.size(); ++p)
            if (const auto& pot = painting->ColorDropPalettes[p]; pot && OnScreen(*pot))
                pots.push_back(p);
        if (pots.empty()) return;
        for (size_t i = 0; i < figure->PaintableParts.size() && !Shows("DoneButton"); ++i) {
            const auto& part = figure->PaintableParts[i];
            if (!part) continue;
            player_.PaintPart(pots[i % pots.size()], *part);
            Seconds(0.5f);
        }
    }
    static bool OnScreen(const Component& thing) {
        const Vector2 at = Hand::ScreenOf(thing.transform().position());
        return at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(Screen::Width()) &&
               at.y < static_cast<float>(Screen::Height());
    }
    bool PoseToTheEnd() {
        auto* posing = Game()->FigurePosingGameplayManager.Get();
        player_.PoseEachPose();
        WaitUntil([&] { return !posing->IsActive; }, 3.0f);
        return !posing->IsActive;
    }

    // ---------------------------------------------------------------------------------------
    // The fight
    // ---------------------------------------------------------------------------------------

    bool PlayFight() {
        return player_.PlayFight(kMostFightSeconds, [&] { Moment("battle"); });
    }

    // ---------------------------------------------------------------------------------------
    // Repair
    // ---------------------------------------------------------------------------------------

    // In the inventory: opens each fallen figure on the shelves and repairs it (free, for
    // gold, or for a video when the gold is short), then goes back to the shop.
    std::string Repair() {
        FigureInventoryManager* inventory = FigureInventoryManager::Instance();
        for (const std::string& id : inventory->GetSavedFigureIDs()) {
            if (!inventory->GetFigureIsDeadStatus(id)) continue;
            GameObject* holder = engine_.scene().Find("FigureHolder " + id);
            if (!holder || !holder->activeInHierarchy()) continue;
            std::optional<Vector2> at = FindOnWalls(*holder);
            if (!at) return Stuck("figure " + id + " cannot be touched on its shelf");
            TapAt(*at);
            if (!WaitUntil([&] { return Shows("FigureInViewPanel"); }, 3.0f))
                return Stuck("figure " + id + " did not open for repair");
            if (!RepairShownFigure(id)) return Stuck("figure " + id + " could not be repaired");
            if (!TapWhenReady("ExitFigureViewButton")) return Stuck("cannot leave the figure view");
            if (!WaitUntil([&] { return Shows("ExitInventoryButton"); }, kMostStepSeconds))
                return Stuck("the shelves did not come back");
            Seconds(0.5f);
        }
        if (!TapWhenReady("ExitInventoryButton")) return Stuck("cannot leave the inventory");
        return WaitForLevelStart();
    }
    // Looks for `holder` wall by wall with the arrow buttons, as a player browses the shelves:
    // the wall in view first, then from the first wall on.
    std::optional<Vector2> FindOnWalls(GameObject& holder) {
        auto* shelves = Game()->InventorySceneManager.Get();
        InventorySceneMovementController* mover =
            shelves ? shelves->InventorySceneMovementController.Get() : nullptr;
        if (std::optional<Vector2> at = PointOn(holder); at || !mover) return at;
        const int walls = static_cast<int>(mover->FigureWalls.size());
        for (int step = 0; step < walls && mover->CurrentWallIndex > 0; ++step)
            if (!BrowseWall("LeftArrowButton")) return std::nullopt;
        for (int step = 0; step < walls; ++step) {
            if (std::optional<Vector2> at = PointOn(holder)) return at;
            if (mover->CurrentWallIndex >= walls - 1 || !BrowseWall("RightArrowButton")) break;
        }
        return std::nullopt;
    }
    bool BrowseWall(const char* arrow) {
        if (!TapWhenReady(arrow, 3.0f)) return false;
        return WaitUntil([&] { return !Tween::IsTweening(Camera::main()->transform()); }, 3.0f);
    }

    // The tutorial's lesson: the first living figure gets a free power-up.
    std::string TakeFreePowerUp() {
        FigureInventoryManager* inventory = FigureInventoryManager::Instance();
        for (const std::string& id : inventory->GetSavedFigureIDs()) {
            if (inventory->GetFigureIsDeadStatus(id)) continue;
            GameObject* holder = engine_.scene().Find("FigureHolder " + id);
            std::optional<Vector2> at = holder ? FindOnWalls(*holder) : std::nullopt;
            if (!at) return Stuck("figure " + id + " cannot be touched on its shelf");
            TapAt(*at);
            if (!TapWhenReady("FreePowerUpButton")) return Stuck("no free power-up");
            if (!TapWhenReady("ExitFigureViewButton")) return Stuck("cannot leave the figure view");
            if (!WaitUntil([&] { return Shows("ExitInventoryButton"); }, kMostStepSeconds))
                return Stuck("the shelves did not come back");
            Seconds(0.5f);
            return {};
        }
        return Stuck("no living figure for the power-up");
    }

    // Free when offered, else for gold when it covers the price, else for a video.
    bool RepairShownFigure(const std::string& id) {
        auto repaired = [&] {
            return !FigureInventoryManager::Instance()->GetFigureIsDeadStatus(id);
        };
        auto offered = [&] {
            return Shows("RepairForFreeButton") || Shows("InViewRepairRewardedButton");
        };
        if (!WaitUntil(offered, 3.0f)) return false;
        Seconds(0.2f);  // the tutorial shows its free repair as the camera arrives
        auto* shelves = Game()->InventorySceneManager.Get();
        const bool affordable =
            shelves && DataManager::Currency() >= shelves->RepairPriceForInViewFigure;
        for (const char* button :
             {"RepairForFreeButton", "InViewRepairPurchaseButton", "InViewRepairRewardedButton"}) {
            auto* b =
                Shows(button) ? engine_.scene().Find(button)->GetComponent<Button>() : nullptr;
            if (!b || !b->interactable()) continue;
            if (std::string(button) == "InViewRepairPurchaseButton" && !affordable) continue;
            Tap(button);
            if (WaitUntil(repaired, kMostStepSeconds)) return true;
        }
        return false;
    }

    Engine& engine_;
    const AutoplayRun& run_;
    ScriptedPlayer player_;
};

// Error-level log lines of the run; the bot stops at the first one.
class ErrorWatch {
  public:
    ErrorWatch()
        : connection_(Debug::SubscribeLogMessages(
              [this](const std::string& message, const std::string&, LogType type) {
                  if (type == LogType::Warning || type == LogType::Log) return;
                  std::lock_guard lock(mutex_);
                  if (first_.empty()) first_ = std::string(LogTypeName(type)) + ": " + message;
              })) {}
    std::string First() {
        std::lock_guard lock(mutex_);
        return first_;
    }

  private:
    std::mutex mutex_;
    std::string first_;
    Connection connection_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------------------------

std::string RunAutoplay(Engine& engine, const AutoplayRun& run) {
    ErrorWatch errors;
    Bot bot(engine, run);
    bot.Frames(2);
    bot.AnswerConsent();
    for (int play = 1; run.levels < 0 || play <= run.levels; ++play) {
        bot.play = play;
        bool won = false;
        int level = 0;  // as the screen counts it, from 1
        std::string problem = bot.PlayLevel(won, level);
        if (Application::IsQuitRequested()) return {};  // the player closed the window
        if (problem.empty() && !errors.First().empty())
            problem = "an error was logged: " + errors.First();
        if (!problem.empty())
            return "level " + std::to_string(level) + ", play " + std::to_string(play) + ": " +
                   problem;
        if (run.line)
            run.line("autoplay: level " + std::to_string(level) + (won ? " win" : " loss") +
                     " gold " + std::to_string(DataManager::Currency()) + " rank " +
                     std::to_string(DataManager::WorldWideRank()) + " play " +
                     std::to_string(DataManager::PlayerPlayCount()));
    }
    return {};
}

}  // namespace ff::app
