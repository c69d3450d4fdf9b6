/*
 * Moves the scene from phase to phase and closes the level. A switch request runs as a routine: it
 * waits out the phase's delay, makes the phase current, swaps objects and moves the camera; on
 * arrival it raises a flag that a later Update turns into the stage's start. A level's end is
 * saved once, when the win is decided or else on leaving for the main menu, and the scene is then
 * reloaded, directly or after an interstitial. The latches guarding this are not reset, so they
 * hold for the life of the instance.
 */
#include "Game/Flow/GamePlayManager.h"

// Sections: start-up and the per-frame step / phase switch / level start and end / fight and
// inventory entry.

#include <algorithm>

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Fenmoor/EventManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Game/Meta/WorldWideRank.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace {
constexpr const char* kFightEndPlacement = "FightEnd";
constexpr float kNoticePopSeconds = 0.25f;
// Counted from the same moment as the pop, so 0.25 of these 1.75 seconds go to the pop itself.
constexpr float kNoticeShownSeconds = 1.75f;
constexpr float kPulseScale = 1.1f;
// One way only: the yoyo loop takes as long to come back, so a full beat lasts one second.
constexpr float kPulseHalfSeconds = 0.5f;
constexpr float kFovTimeDivisor = 1.5f;  // fields of view arrive before the camera does

bool IsInTutorial() {
    return TutorialManager::IsInTutorialNow();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and the per-frame step
// ---------------------------------------------------------------------------------------------

void GamePlayManager::Awake() {
    // By the default argument a second live copy loses its whole object, not only this component.
    RegisterInstance(this);
}

void GamePlayManager::Start() {
    mainCam = ff::Camera::main();
    // Runs before the repair checks, so the play flag is up and the start event sent even when the
    // scene goes on to repair.
    if (CurrentGamePhaseNo == GamePhaseNo::Shop) GameStarted();

    TutorialManager* tutorial = TutorialManager::Instance();
    // SaveLevelEnd stores this flag for a lost level; the reloaded scene picks it up here.
    if (DataManager::LoadInventoryForRepair()) {
        if (DataManager::IsRepairTutorialCompleted()) {
            ChangeGamePhase(GamePhaseNo::Inventory, 0.0f);
        } else if (tutorial) {
            tutorial->ShowFirstStepOfRepairTutorial();
        }
        return;  // the starting phase's stage is not started on the way to repair
    }
    // Covers the scene starts with no repair pending, such as after a win that cost figures.
    // Unlike the branch above it does not return, so the starting stage still starts.
    if (!DataManager::IsRepairTutorialCompleted() &&
        DataManager::IsSomePlayerSideFiguresDiedInLastFight() && tutorial)
        tutorial->ShowFirstStepOfRepairTutorial();

    // The number comes from the scene, so it is checked before it indexes the table: with six
    // entries 0 to 5 pass, while -1 or 6 is logged and starts no stage.
    if (CurrentGamePhaseNo < 0 || CurrentGamePhaseNo >= static_cast<int>(GamePhases.size())) {
        ff::Debug::LogError("GamePlayManager: starting phase " +
                            std::to_string(CurrentGamePhaseNo) +
                            " is not in the phase table; no stage started");
        return;
    }
    // The starting phase does not pass through SwitchPhase: its camera and objects are left as the
    // scene has them and only its stage is started.
    if (StageGameplayManagerBase* stage = GamePhases[CurrentGamePhaseNo].StageGameplayManager.Get())
        stage->Initialize();
}

void GamePlayManager::Update() {
    // Raised by OnCameraArrived. Waiting for it here starts the stage outside the tween's
    // callback, once the phase's late objects are active.
    if (!IsNextGameStageReadyToStart) return;
    const GamePhaseStruct& phase = GamePhases[CurrentGamePhaseNo];
    if (CurrencyManager* currency = CurrencyManager::Instance()) {
        if (phase.ShowMainCurrencyGroup)
            currency->ShowMainCurrencyGroup();
        else
            currency->HideMainCurrencyGroup();
    }
    // A phase with the flag set had its stage started in SwitchPhase; without this test it would
    // start twice in one visit.
    if (!phase.InitializeBeforeCameraMovement)
        if (StageGameplayManagerBase* stage = phase.StageGameplayManager.Get()) stage->Initialize();
    IsNextGameStageReadyToStart = false;
}

// ---------------------------------------------------------------------------------------------
// Phase switch
// ---------------------------------------------------------------------------------------------

void GamePlayManager::ChangeGamePhase(int phaseNo, float cameraMovementDuration) {
    // Range first: nothing of the table may be read for a number it does not hold.
    if (phaseNo < 0 || phaseNo >= static_cast<int>(GamePhases.size())) {
        ff::Debug::LogError("GamePlayManager: phase " + std::to_string(phaseNo) +
                            " is not in the phase table (" + std::to_string(GamePhases.size()) +
                            " entries); request ignored");
        return;
    }
    // Felt at the request, even when the phase's Delay holds the switch itself back.
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->GenerateHaptic(HapticManager::HapticType::MediumImpact, 0.0f);
    StartRoutine(SwitchPhase(phaseNo, cameraMovementDuration));
}

ff::Routine GamePlayManager::SwitchPhase(int phaseNo, float cameraMovementDuration) {
    // Until the wait ends the old phase stays current. The index needs no check here, since
    // ChangeGamePhase has made it.
    co_await ff::WaitForSeconds{GamePhases[phaseNo].Delay};

    CurrentGamePhaseNo = phaseNo;
    const GamePhaseStruct& phase = GamePhases[phaseNo];
    // Hiding comes before showing, so an object in both this list and SceneObjects ends up
    // visible.
    for (const auto& object : phase.WillBeHidedObjects)
        if (object) object->SetActive(false);
    ShowPhaseObjects(phase, true);
    StageGameplayManagerBase* stage = phase.StageGameplayManager.Get();
    // This start happens with the camera still at its old place.
    if (phase.InitializeBeforeCameraMovement && stage) stage->Initialize();

    ff::GameObject* anchor = phase.CameraPos.Get();
    ff::Camera* camera = mainCam.Get();
    // With nothing to move, arrival is still reported; otherwise the old phase's objects would
    // stay and the stage would never start. The field of view is left alone too.
    if (!anchor || !camera) {
        OnCameraArrived(phaseNo);
        co_return;
    }
    ff::Transform& camTransform = camera->transform();
    // A move left over from an earlier switch would pull the same transform towards another
    // anchor.
    ff::Tween::Kill(camTransform);
    // The one-argument ChangeGamePhase passes 0 and so ends here, with a cut instead of a move.
    if (cameraMovementDuration <= 0.0f) {
        ApplyCameraFov(phase.CameraFov, false, 0.0f);
        camTransform.SetPositionAndRotation(anchor->transform().position(),
                                            anchor->transform().rotation());
        OnCameraArrived(phaseNo);
        co_return;
    }
    // A 3 second move gives the field of view 2 seconds.
    ApplyCameraFov(phase.CameraFov, true, cameraMovementDuration / kFovTimeDivisor);
    ff::Tween::Rotate(camTransform, anchor->transform().rotation(), cameraMovementDuration);
    // The tween may outlast this component, so the callback holds a weak handle and tests it.
    // Rotation and move share one duration, so the move's end stands for both.
    ff::Handle<GamePlayManager> self = this;
    ff::Tween::Move(camTransform, anchor->transform().position(), cameraMovementDuration)
        .OnComplete([self, phaseNo] {
            if (self) self->OnCameraArrived(phaseNo);
        });
}

void GamePlayManager::ApplyCameraFov(float fov, bool animate, float duration) {
    ff::Camera* camera = mainCam.Get();
    if (!camera) return;
    for (ff::Camera* c : camera->GetComponentsInChildren<ff::Camera>(true)) {
        if (c->fieldOfView() == fov) continue;
        if (!animate) {
            c->SetFieldOfView(fov);
            continue;
        }
        ff::Tween::Kill(c);
        ff::Tween::FieldOfView(*c, fov, duration);
    }
}

void GamePlayManager::OnCameraArrived(int phaseNo) {
    HideOtherPhasesObjects(phaseNo);
    // Only raises the flag; the late objects shown on the next line are active before Update reads
    // it.
    IsNextGameStageReadyToStart = true;
    ShowPhaseObjects(GamePhases[phaseNo], false);
}

void GamePlayManager::HideOtherPhasesObjects(int phaseNo) {
    const GamePhaseStruct& current = GamePhases[phaseNo];
    auto belongsToCurrent = [&](const ff::Handle<ff::GameObject>& object) {
        return std::any_of(current.SceneObjects.begin(), current.SceneObjects.end(),
                           [&](const SceneObject& s) { return s.Object == object; });
    };
    // Goes through the whole table, not just the phase left behind, so a jump such as 0 to 5 also
    // clears what other phases had shown.
    for (int i = 0; i < static_cast<int>(GamePhases.size()); ++i) {
        if (i == phaseNo) continue;
        for (const SceneObject& s : GamePhases[i].SceneObjects)
            // An object shared with the current phase stays: it was just shown for it.
            if (s.Object && !belongsToCurrent(s.Object)) s.Object->SetActive(false);
    }
}

// Called twice in a switch, with true before the camera moves and false on arrival; each entry
// answers to just one of the calls.
void GamePlayManager::ShowPhaseObjects(const GamePhaseStruct& phase, bool beforeCameraMovement) {
    for (const SceneObject& s : phase.SceneObjects)
        if (s.SetActiveBeforeCameraMovemet == beforeCameraMovement && s.Object)
            s.Object->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// Level start and end
// ---------------------------------------------------------------------------------------------

void GamePlayManager::GameStarted() {
    GameState = true;
    OnGameStart.Invoke();
    Fenmoor::EventManager::LevelStartEvent(DataManager::CurrentLevel());
}

void GamePlayManager::LevelCompleted() {
    GameState = false;
    // Saved before the event, so listeners can already read SavedWin and LevelInPlay.
    SaveLevelEnd(true);
    OnLevelEnd.Invoke(true);
}

void GamePlayManager::LevelFailed() {
    // Nothing is saved here: a loss is stored when LoadMainMenu(false) runs.
    GameState = false;
    OnLevelEnd.Invoke(false);
}

int GamePlayManager::LevelInPlay() {
    GamePlayManager* game = Instance();
    // After winning level 4 the store holds 5 and this still returns 4. Subtracting one from the
    // store would fail at MostLevel, where the raise is clamped.
    if (game && game->levelEndSaved_) return game->levelInPlay_;
    return DataManager::CurrentLevel();
}

const WorldWideRank::WinBooking* GamePlayManager::SavedWin() const {
    // Points into this component, so it must not be kept past the component's life.
    return savedWin_ ? &*savedWin_ : nullptr;
}

int GamePlayManager::FightPrize() const {
    // The leading :: names the class; inside this class the bare name means the member handle.
    if (const ::FightGameplayManager* fight = FightGameplayManager.Get())
        return fight->PrizeOfFight();
    CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? currency->InGameCurrency : 0;
}

void GamePlayManager::SaveLevelEnd(bool isWin) {
    // The first call decides: after LevelCompleted has saved the win, the call from LoadMainMenu
    // changes nothing.
    if (levelEndSaved_) return;
    // Read before the raise below; the booking, the first-win test and levelInPlay_ all need the
    // level just played.
    const int level = DataManager::CurrentLevel();
    const int prize = FightPrize();
    {
        // The end of a level is one change: the counted play, the fight's prize, the result
        // and, for a win, the rank step and the fight's score. Saved apart, a kill in between
        // kept one and lost the other for good; the screens that follow only show what is
        // saved here.
        DataManager::Transaction save;
        DataManager::SetPlayerPlayCount(DataManager::ClampedSum(DataManager::PlayerPlayCount(), 1,
                                                                0, DataManager::MostPlayCount));
        if (prize != 0)
            DataManager::SetCurrency(
                DataManager::ClampedSum(DataManager::Currency(), prize, INT32_MIN, INT32_MAX));
        if (isWin) {
            DataManager::SetCurrentLevel(
                DataManager::ClampedSum(level, 1, 0, DataManager::MostLevel));
            // Takes the old level although the store already holds the raised one.
            savedWin_ = WorldWideRank::BookWin(level);
            if (TutorialManager* tutorial = TutorialManager::Instance(); tutorial && level == 0)
                tutorial->SaveFirstLevelWon();
        } else {
            DataManager::SetLoadInventoryForRepair(true);
        }
        save.Commit();
    }
    levelEndSaved_ = true;
    levelInPlay_ = level;
}

void GamePlayManager::LoadMainMenu(bool isWin) {
    // A second call (a double tap on a continue button) would count the level twice.
    if (levelEnded_) return;
    levelEnded_ = true;

    SaveLevelEnd(isWin);
    // Valid by now, since SaveLevelEnd has set it in this call or an earlier one. The events thus
    // report the level played, not the next one.
    const int level = levelInPlay_;
    if (isWin) {
        Fenmoor::EventManager::LevelCompleteEvent(level);
        if (IsUsedCurrencyMultiplierAfterFight || IsInTutorial())
            ReloadScene();
        else
            RequestFightEndInterstitial();
        return;
    }
    // The multiplier flag plays no part after a loss; only the tutorial skips the interstitial.
    if (IsInTutorial())
        ReloadScene();
    else
        RequestFightEndInterstitial();
    Fenmoor::EventManager::LevelFailEvent(level);
}

void GamePlayManager::RequestFightEndInterstitial() {
    InGameAdsManager* ads = InGameAdsManager::Instance();
    if (!ads) {
        ff::Debug::LogWarning(
            "GamePlayManager: no InGameAdsManager in the scene; reloading at once");
        ReloadScene();
        return;
    }
    ff::Handle<GamePlayManager> self = this;
    // Both outcomes must lead to the reload: levelEnded_ already turns away a second LoadMainMenu,
    // which leaves these callbacks as the way on.
    ads->ShowFightEndInter(
        kFightEndPlacement,
        [self] {
            if (self) self->FightEndInter_Closed();
        },
        [self] {
            if (self) self->FightEndInter_Fail();
        });
}

void GamePlayManager::FightEndInter_Closed() {
    ReloadScene();
}
void GamePlayManager::FightEndInter_Fail() {
    ReloadScene();
}

void GamePlayManager::ReloadScene() {
    reloadRequested_ = true;
    // The new scene's controller starts with its latches down and learns how the level ended from
    // DataManager.
    ff::SceneManager::LoadScene("GameScene");
}

// ---------------------------------------------------------------------------------------------
// Fight and inventory entry
// ---------------------------------------------------------------------------------------------

bool GamePlayManager::HasUsableFigure() const {
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!inventory) return false;
    // One living figure is enough; an empty inventory, or one with only dead figures, gives false.
    for (const std::string& id : DataManager::SplitInventory(inventory->GetSavedInventoryInfo()))
        if (!inventory->GetFigureIsDeadStatus(id)) return true;
    return false;
}

void GamePlayManager::GoToFightScene(int fightGamePhaseNo) {
    ff::GameObject* notice = NoAvailableFigureErrorInfoTextObject.Get();
    if (HasUsableFigure()) {
        if (notice) notice->SetActive(false);
        ChangeGamePhase(fightGamePhaseNo);
        return;
    }
    // While the notice shows, further requests do nothing, so an earlier hide timer cannot cut
    // short a newer notice.
    if (notice && notice->activeSelf()) return;
    PulseInventoryButtonIfShopUnaffordable();
    if (!notice) return;
    notice->SetActive(true);
    StartRoutine(Utility::DoScale(notice->transform(), kNoticePopSeconds));
    StartRoutine(HideNoticeLater(notice, kNoticeShownSeconds));
}

void GamePlayManager::PulseInventoryButtonIfShopUnaffordable() {
    ::FigurePackageShoppingManager* shop = FigurePackageShoppingManager.Get();
    if (!shop || shop->CardHolders.empty() || !shop->CardHolders.front()) return;
    // The first card's price is the measure: at price 100, a currency of 100 returns here and 99
    // goes on to pulse.
    if (shop->CardHolders.front()->Price() <= DataManager::Currency()) return;
    if (ff::GameObject* fight = shop->FightButton.Get()) ff::Tween::Complete(fight->transform());
    ff::GameObject* inventoryButton = shop->InventoryButton.Get();
    if (!inventoryButton) return;
    ff::Transform& t = inventoryButton->transform();
    ff::Tween::Kill(t);
    // From unit scale, so that a pulse stopped half-way does not shift the next one.
    t.SetLocalScale(ff::Vector3::One());
    // Loops without end until GoToInventoryScene, or a new pulse, stops it.
    ff::Tween::Scale(t, kPulseScale, kPulseHalfSeconds).SetLoops(-1, ff::LoopType::Yoyo);
}

ff::Routine GamePlayManager::HideNoticeLater(ff::Handle<ff::GameObject> notice, float seconds) {
    // The object may be destroyed during the wait, hence the weak handle and the test after it.
    co_await ff::WaitForSeconds{seconds};
    if (notice) notice->SetActive(false);
}

void GamePlayManager::GoToInventoryScene(int inventoryScenePhaseNo) {
    if (::FigurePackageShoppingManager* shop = FigurePackageShoppingManager.Get()) {
        if (ff::GameObject* button = shop->InventoryButton.Get()) {
            // Finishing an endless pulse has no end value of its own: it rests at unit scale.
            ff::Tween::Complete(button->transform());
            button->transform().SetLocalScale(ff::Vector3::One());
        }
    }
    if (::InventorySceneManager* inventory = InventorySceneManager.Get()) {
        // Holders made for dead figures only are dropped before the switch is requested, so the
        // inventory stage does not meet them in the list.
        if (inventory->OnlySpawnedDiedFigures) {
            inventory->OnlySpawnedDiedFigures = false;
            for (const auto& holder : inventory->InventoryFigureHolders)
                if (holder) ff::Destroy(holder->gameObject());
            inventory->InventoryFigureHolders.clear();
        }
    }
    ChangeGamePhase(inventoryScenePhaseNo);
}
