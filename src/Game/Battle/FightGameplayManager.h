#pragma once
// The fight stage: sets up one fight on one map, lets the player place up to five figures,
// then alternates tours between the player and the enemy side until a side is empty. It keeps
// the battle score, pays each defeated enemy's prize, marks fallen figures dead, reports the
// result to the phase controller, and revives the fallen after a rewarded video.
//
// The touch controls (placement by drag, aiming with the arrow) are in
// FightTouchControls.cpp; the enemy's line-up and tour in EnemySideFightManager.

#include <string>
#include <vector>

#include "Game/Battle/Map.h"
#include "Game/Flow/SceneSingleton.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Physics.h"

class EnemySideFightManager;
class Figure;
class TargetPointerArrow;
namespace ff {
class Button;
class Camera;
}  // namespace ff

class FightGameplayManager : public StageGameplayManagerBase,
                             public SceneSingleton<FightGameplayManager> {
  public:
    enum class TourStatuses {
        Wait = 0,       // nobody may act: an attack plays, a tour change is due, or it is over
        Placement = 1,  // the player places figures
        Player = 2,     // the player chooses an attack
        Enemy = 3,      // the enemy attacks
    };
    static constexpr int kMostPlayerFigures = 5;
    static constexpr float kCameraDelay = 1.75f;  // before the placement camera move
    static constexpr float kCameraSeconds = 0.5f;
    static constexpr float kTourPauseMin = 1.75f;  // between tours; an attack's deaths are
    static constexpr float kTourPauseMax = 2.0f;   // booked before it ends
    static constexpr float kPrizeDelay = 0.5f;     // death -> prize paid
    static constexpr const char* kDragAreaTag = "DragArea";

    bool IsActive = false;
    bool _isTouching = false;
    std::vector<ff::Handle<Figure>> PlayerSideFigureInventory;  // loaded, at most five
    std::vector<ff::Handle<Figure>> PlayerSideInGameFigures;    // on the map and alive
    std::vector<ff::Handle<Figure>> PlayerSideDiedFigures;      // since the start / last revive
    ff::Handle<::EnemySideFightManager> EnemySideFightManager;
    std::vector<ff::Handle<Map>> Maps;  // index = map number
    ff::Handle<Map> CurrentMap;
    ff::Handle<Figure> CurrentSelectedFigure;
    ff::Handle<MapSlot> CurrentSelectedMapSlot;
    ff::Handle<ff::GameObject> FigureDragArea;
    ff::Handle<ff::GameObject> TargetArrowDragArea;
    float DragMovementSpeed = 10.0f;                      // scene units per second
    ff::Handle<::TargetPointerArrow> TargetPointerArrow;  // its object is the arrow head
    TourStatuses TourStatus = TourStatuses::Wait;
    ff::PrefabRef PlacementParticle;
    bool IsPlacementCompleted = false;
    ff::Handle<ff::GameObject> PlacementTourUIPanel;
    ff::Handle<ff::GameObject> PlacementTourCompleteButtonObject;
    ff::Handle<ff::GameObject> FightTourUIPanel;
    ff::Handle<ff::GameObject> PlayerTourInfoTextObject;
    ff::Handle<ff::GameObject> EnemyTourInfoTextObject;
    ff::Handle<ff::GameObject> PlacementCamPos;
    ff::PrefabRef GoldDropParticleTemplate;
    ff::Handle<ff::Button> FailRewardedButton;  // on the end screen; enabled again by a revive

    // Seen by tests and the simulator.
    int ToursPlayed = 0;          // attacks launched by either side
    float FightStartTime = 0.0f;  // game time of Initialize
    float FightEndTime = -1.0f;   // game time the result was decided; -1 while it runs

    void Initialize() override;
    void CompletePlacementTour();
    void DoAttackWithSelectedFigureToTargetFigure(Figure& selected, Figure& target);
    void PassTourTo(TourStatuses tourStatus, bool firstTour);
    void AFigureDied(Figure& figure, MapSlot* mapSlot);
    void ContinueGameWithRewarded();
    // The prize money of this fight: the fight counter's, and the prizes of enemies that
    // fell but whose payment still waits its delay.
    int PrizeOfFight() const;
    // Gives a figure that enters this fight the fight's hooks (deaths, placement state).
    void HookUp(Figure& figure);
    // The tutorial of the first level: running, and the stored level still 0.
    static bool IsInFirstLevelTutorial();

    void OnTouchBegan(const TovinTools::TouchInput& touchInput);
    void OnTouchMoved(const TovinTools::TouchInput& touchInput);
    void OnTouchEnded(const TovinTools::TouchInput& touchInput);

  protected:
    void Awake() override { RegisterInstance(this); }

  private:
    // Touch steps (FightTouchControls.cpp).
    bool TouchRay(const TovinTools::TouchInput& touch, ff::Ray& ray) const;
    bool RaycastTouch(const TovinTools::TouchInput& touch, ff::RaycastHit& hit) const;
    // The slot of the player's living figure under the finger (its body or its tile), or
    // null; `point` is where the finger met it.
    MapSlot* AttackerSlotUnder(const TovinTools::TouchInput& touch, ff::Vector3& point) const;
    bool CheckIfAMapSlotSelected(const TovinTools::TouchInput& touch);
    void CheckIfAFigureSelected(const TovinTools::TouchInput& touch);
    void SelectedFigureMovementOnDragArea(const TovinTools::TouchInput& touch);
    void TargetPointerArrowMovement(const TovinTools::TouchInput& touch);
    void CheckFigurePlacement(const TovinTools::TouchInput& touch);
    void CheckAttackTarget(const TovinTools::TouchInput& touch);
    void LaunchAttack(Figure& target);
    void HideArrow();

    ff::Routine CameraRoutine();
    ff::Routine TourRoutine(TourStatuses tourStatus, bool firstTour);
    ff::Routine PayPrize(ff::Vector3 at, int prize);
    void MoveCamera(const ff::GameObject* anchor);
    void LoadPlayerFigures();
    void DestroyThePosedFigure();
    bool IsGameRunning() const;
    void SetActive(const ff::Handle<ff::GameObject>& object, bool active) const;
    static void AdvanceFirstLevelTutorial();
    void PopIn(const ff::Handle<ff::GameObject>& object);

    int prizesOnTheWay_ = 0;  // booked at deaths, not yet in the fight counter
};
