#include "App/Autoplay.h"

// Sections: waiting and touching / the level / crafting / the fight / repair / the run.

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "App/Scene/FightAutoplay.h"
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
#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/RectTransform.h"

namespace ff::app {
namespace {

constexpr int kPhaseShop = GamePhaseNo::Shop, kPhaseOpening = GamePhaseNo::Opening,
              kPhasePainting = GamePhaseNo::Painting, kPhasePosing = GamePhaseNo::Posing,
              kPhaseFight = GamePhaseNo::Fight, kPhaseInventory = GamePhaseNo::Inventory;
constexpr float kMostFightSeconds = 600;  // game time; a fight that lasts longer is stuck
constexpr float kMostStepSeconds = 30;    // game time for one screen to come up
// Frames a wait may take beyond its game time: a full-screen ad stops the game clock.
constexpr int kMostAdFrames = 60 * 60;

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
    Bot(Engine& engine, const AutoplayRun& run) : engine_(engine), run_(run) {}

    int level = 0;  // the level being played, from 1
    void Moment(const char* moment) {
        if (run_.moment) run_.moment(level, moment);
    }

    // ---------------------------------------------------------------------------------------
    // Waiting and touching
    // ---------------------------------------------------------------------------------------

    // Runs frames, closing full-screen ads the way a player does when they wait for a touch.
    void Frames(int n) {
        for (int i = 0; i < n && !Quitting(); ++i) {
            engine_.RunFrames(1);
            AnswerAd();
        }
    }
    // Game seconds: they stand still while an ad is up, so a wait outlasts the ad.
    void Seconds(float seconds) {
        WaitUntil([] { return false; }, seconds);
    }
    // Runs frames until `done` holds or `seconds` of game time went by; false on time-out.
    template <class Done>
    bool WaitUntil(Done done, float seconds) {
        const float until = Time::time() + seconds;
        const int most = static_cast<int>(seconds * 60) + kMostAdFrames;
        for (int i = 0; i < most && Time::time() < until && !Quitting(); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // The window was closed (or the program asked to end): the bot stops where it is.
    static bool Quitting() { return Application::IsQuitRequested(); }
    bool AdIsUp() const { return sdk::TestAdOverlay::Current() != nullptr; }
    // Waits until no full-screen ad covers the game, so that a touch reaches the game.
    void WaitForNoAd() {
        for (int i = 0; i < kMostAdFrames && AdIsUp(); ++i) Frames(1);
    }

    // The screen a player would see, for reports.
    std::string Where() {
        if (!Game()) return "no game scene";
        std::string where = "phase " + std::to_string(Game()->CurrentGamePhaseNo) + " (" +
                            PhaseName(Game()->CurrentGamePhaseNo) + ")";
        for (const char* screen : {"SuccessUI", "FailUI", "WorldWideUI"})
            if (Shows(screen)) where += std::string(", ") + screen + " shown";
        if (AdIsUp()) where += ", a full-screen ad is up";
        return where;
    }
    std::string Stuck(const std::string& what) { return what + ": the game shows " + Where(); }

    // ---------------------------------------------------------------------------------------
    // The level
    // ---------------------------------------------------------------------------------------

    // Plays one level; empty on success, else the screen it could not pass.
    std::string PlayLevel(bool& won) {
        if (std::string problem = WaitForLevelStart(); !problem.empty()) return problem;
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
    bool Shows(const std::string& name) {
        GameObject* o = engine_.scene().Find(name);
        return o && o->activeInHierarchy();
    }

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
    // A screen point where a touch reaches `target` (its own collider, not a neighbour's).
    std::optional<Vector2> PointOn(GameObject& target) {
        Camera* camera = Camera::main();
        for (float up : {0.5f, 0.25f, 0.75f, 1.0f, 0.1f}) {
            const Vector2 at = ScreenOf(target.transform().position() + Vector3{0, up, 0});
            RaycastHit hit;
            if (!Physics::Raycast(camera->ScreenPointToRay(at), hit)) continue;
            for (Transform* t = &hit.gameObject->transform(); t; t = t->parent())
                if (t == &target.transform()) return at;
        }
        return std::nullopt;
    }
    bool TapObject(GameObject* o) {
        auto* rect = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
        if (!rect) return false;
        TapAt(rect->ScreenRect().center());
        return true;
    }
    // Taps the named button where it is on the screen, once no ad covers it.
    bool Tap(const std::string& button) {
        WaitForNoAd();
        return TapObject(engine_.scene().Find(button));
    }
    // Taps the button once it is shown, grown in (a pop-in of it or of its panel starts at
    // zero size) and can be pressed.
    bool TapWhenReady(const std::string& button, float seconds = kMostStepSeconds) {
        auto ready = [&] {
            GameObject* o = engine_.scene().Find(button);
            if (!o || !o->activeInHierarchy()) return false;
            float scale = 1;
            for (Transform* t = &o->transform(); t; t = t->parent()) scale *= t->localScale().x;
            if (scale < 0.9f) return false;
            auto* b = o->GetComponent<Button>();
            return !b || b->interactable();
        };
        return WaitUntil(ready, seconds) && Tap(button);
    }
    void Drag(Vector2 from, Vector2 to, int frames, int hold = 3) {
        WaitForNoAd();
        TouchScript script;
        script.Press(0, from).Drag(0, frames, from, to).Release(frames + hold);
        Input::PlayScript(script);
        Frames(frames + hold + 2);
    }
    // A full-screen ad that waits for a touch: an interstitial is closed once it may be, a
    // video once it has played to its end (closing earlier forfeits the reward).
    void AnswerAd() {
        if (answering_) return;
        sdk::TestAdOverlay* ad = sdk::TestAdOverlay::Current();
        if (!ad || !ad->CanClose() || ad->SecondsLeft() > 0) return;
        answering_ = true;
        TapObject(ad->gameObject()->FindDescendant("Close Button"));
        answering_ = false;
    }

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
        TapAt(ScreenOf(chosen->transform().position() + Vector3{0, 1, 0}));
        if (shop->SelectedCardHolder.Get() != chosen) return Stuck("cannot select a package");
        const char* buy =
            withVideo || chosen->IsOnlyRewarded() ? "BuyWithVideoButton" : "BuyWithGoldButton";
        if (!TapWhenReady(buy)) return Stuck(std::string("no ") + buy);
        // The tutorial shows the take button only after a swipe through the packages.
        if (!TapWhenReady("PickPackageButton", 1.5f)) {
            Drag({300, 1000}, {800, 1000}, 5, 1);
            Seconds(0.8f);  // the front package slides away
            if (!TapWhenReady("PickPackageButton")) return Stuck("no pick button");
        }
        return Craft();
    }

    std::string Craft() {
        auto opening = [&] { return Game()->CurrentGamePhaseNo == kPhaseOpening; };
        if (!WaitUntil(opening, kMostStepSeconds)) return Stuck("the package was not bought");
        Seconds(1.5f);
        Moment("opening");
        if (!OpenPackage()) return Stuck("the package did not open");
        Moment("merging");
        if (!MergeAllParts()) return Stuck("the parts did not merge");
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
    // lands on its part.
    void PaintUntilDoneShows() {
        auto* painting = Game()->DropPaintingGameplayManager.Get();
        PaintingFigure* figure = painting ? painting->CurrentFigure.Get() : nullptr;
        if (!figure || painting->ColorDropPalettes.empty()) return;
        const size_t pots = painting->ColorDropPalettes.size();
        for (size_t i = 0; i < figure->PaintableParts.size() && !Shows("DoneButton"); ++i) {
            const auto& part = figure->PaintableParts[i];
            const auto& pot = painting->ColorDropPalettes[i % pots];
            if (!part || !pot) continue;
            const Vector2 from = ScreenOf(pot->transform().position());
            const Vector2 to = ScreenOf(part->transform().position());
            const Vector2 aim = painting->AimPoint(to);
            Drag(from, {to.x, to.y - (aim.y - to.y)}, 20);
            Seconds(1.0f);
        }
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
        WaitUntil([&] { return !posing->IsActive; }, 3.0f);
        return !posing->IsActive;
    }

    // ---------------------------------------------------------------------------------------
    // The fight
    // ---------------------------------------------------------------------------------------

    bool PlayFight() {
        bool battleShown = false;
        const float until = Time::time() + kMostFightSeconds;
        for (int frames = 0; Time::time() < until && frames < kMostFightSeconds * 60 * 2;) {
            FightGameplayManager* fight = FightGameplayManager::Instance();
            if (!fight) return false;
            if (fight->FightEndTime >= 0 && !Game()->GameState) return true;
            if (!battleShown && fight->TourStatus == FightGameplayManager::TourStatuses::Player) {
                battleShown = true;
                Moment("battle");
            }
            std::optional<TouchScript> gesture;
            if (!AdIsUp()) gesture = NextFightGesture();
            if (gesture) {
                Input::PlayScript(*gesture);
                Frames(gesture->LastFrame() + 2);
                frames += gesture->LastFrame() + 2;
            } else {
                Frames(1);
                ++frames;
            }
        }
        return false;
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
            WaitForNoAd();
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
    bool answering_ = false;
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
    for (int level = 1; run.levels < 0 || level <= run.levels; ++level) {
        bot.level = level;
        bool won = false;
        std::string problem = bot.PlayLevel(won);
        if (Application::IsQuitRequested()) return {};  // the player closed the window
        if (problem.empty() && !errors.First().empty())
            problem = "an error was logged: " + errors.First();
        if (!problem.empty()) return "level " + std::to_string(level) + ": " + problem;
        if (run.line)
            run.line("autoplay: level " + std::to_string(level) + (won ? " win" : " loss") +
                     " gold " + std::to_string(DataManager::Currency()) + " rank " +
                     std::to_string(DataManager::WorldWideRank()));
    }
    return {};
}

}  // namespace ff::app
