#pragma once
// The phase controller: walks the player through the six game phases of the phase table,
// starts each phase's stage, carries the play flag and the figure being crafted, and ends a
// level by counting it and reloading the scene.
//
// Phase numbers used by value: 0 shop, 1 opening and merging, 2 painting, 3 posing, 4 fight,
// 5 inventory and repair.

#include <optional>
#include <string>
#include <vector>

#include "Game/Flow/GamePhase.h"
#include "Game/Flow/SceneSingleton.h"
#include "Game/Meta/WorldWideRank.h"
#include "Platform/Engine/Engine.h"

namespace ff {
class Camera;
}
class FigureSO;
class FigurePackageShoppingManager;
class DropPaintingGameplayManager;
class FigurePartsMergingGameplayManager;
class FigurePackageOpeningGameplayManager;
class FigurePosingGameplayManager;
class FightGameplayManager;
class InventorySceneManager;

class GamePlayManager : public ff::Component, public SceneSingleton<GamePlayManager> {
  public:
    static constexpr int kPhaseCount = 6;

    ff::Event<> OnGameStart;
    ff::Event<bool> OnLevelEnd;  // true = win

    bool GameState = false;                     // stages ignore touches while false
    const FigureSO* CurrentFigureSO = nullptr;  // owned by the figure definitions
    std::string CurrentFigureID;
    std::vector<GamePhaseStruct> GamePhases;
    int CurrentGamePhaseNo = 0;  // the scene's value is the starting phase
    ff::Handle<ff::Camera> mainCam;
    bool IsNextGameStageReadyToStart = false;

    ff::Handle<::FigurePackageShoppingManager> FigurePackageShoppingManager;
    ff::Handle<::DropPaintingGameplayManager> DropPaintingGameplayManager;
    ff::Handle<::FigurePartsMergingGameplayManager> FigurePartsMergingGameplayManager;
    ff::Handle<::FigurePackageOpeningGameplayManager> FigurePackageOpeningGameplayManager;
    ff::Handle<::FigurePosingGameplayManager> FigurePosingGameplayManager;
    ff::Handle<::FightGameplayManager> FightGameplayManager;
    ff::Handle<::InventorySceneManager> InventorySceneManager;

    bool IsUsedCurrencyMultiplierAfterFight = false;
    ff::Handle<ff::GameObject> NoAvailableFigureErrorInfoTextObject;

    // Requests a switch; it happens in a later frame, after the phase's delay. A number
    // outside the table is refused with a log line.
    void ChangeGamePhase(int phaseNo) { ChangeGamePhase(phaseNo, 0.0f); }
    void ChangeGamePhase(int phaseNo, float cameraMovementDuration);

    void GameStarted();
    // Decides the win: saves its outcome at once (see SaveLevelEnd), then notifies.
    void LevelCompleted();
    void LevelFailed();
    // Ends the level and reloads the scene; acts once per scene load. Saves the level's end
    // unless the win saved it when it was decided.
    void LoadMainMenu(bool isWin);
    void FightEndInter_Closed();
    void FightEndInter_Fail();

    void GoToFightScene(int fightGamePhaseNo);
    void GoToInventoryScene(int inventoryScenePhaseNo);

    bool HasEndedLevel() const { return levelEnded_; }

    // The level this scene plays: the stored level, less the raise that this scene's win has
    // already saved. What follows the win (the tutorial's last step) goes by it.
    static int LevelInPlay();
    // The rank step and score that this scene's win saved with it; null before a win.
    const WorldWideRank::WinBooking* SavedWin() const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    ff::Routine SwitchPhase(int phaseNo, float cameraMovementDuration);
    ff::Routine HideNoticeLater(ff::Handle<ff::GameObject> notice, float seconds);
    void HideOtherPhasesObjects(int phaseNo);
    void ShowPhaseObjects(const GamePhaseStruct& phase, bool beforeCameraMovement);
    void ApplyCameraFov(float fov, bool animate, float duration);
    void OnCameraArrived(int phaseNo);
    bool HasUsableFigure() const;
    void PulseInventoryButtonIfShopUnaffordable();
    void RequestFightEndInterstitial();
    void ReloadScene();
    void SaveLevelEnd(bool isWin);
    int FightPrize() const;

    bool levelEnded_ = false;
    bool levelEndSaved_ = false;
    int levelInPlay_ = 0;  // the level before the saved end; valid once levelEndSaved_
    std::optional<WorldWideRank::WinBooking> savedWin_;
    bool reloadRequested_ = false;
};
