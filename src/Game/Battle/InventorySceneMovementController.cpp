/*
 * Slides the camera from one shelf wall to the next and keeps the arrow buttons in step with the
 * wall it stands at. CurrentWallIndex is the shared state: a move changes it first, and the camera
 * target, the walls to build and the button states are then read from it. Buttons are refreshed on
 * initialisation and again when a camera tween completes, not while it runs.
 */
#include "Game/Battle/InventorySceneMovementController.h"

#include <algorithm>

#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Flow/TouchManager.h"
#include "Platform/Tween/Tween.h"

int InventorySceneMovementController::WallCount() const {
    return static_cast<int>(FigureWalls.size());
}

ff::Camera* InventorySceneMovementController::Camera() const {
    return Cam ? Cam.Get() : ff::Camera::main();
}

void InventorySceneMovementController::Initialize() {
    RefreshButtonStatus();
    SubscribeTouch();
}

void InventorySceneMovementController::MoveToTargetDirection(int direction) {
    // Stops at the end walls: with 3 walls, index 2 plus 1 gives 3, clamped back to 2. The inner
    // max keeps the upper bound from being -1 when there are no walls.
    CurrentWallIndex = std::clamp(CurrentWallIndex + direction, 0, std::max(WallCount() - 1, 0));
    ff::Camera* camera = Camera();
    if (!camera) return;
    ff::Tween::Kill(camera->transform());
    // The camera passes the walls between where it is and where it goes: those stand until it
    // arrives, then only the wall in view.
    if (::InventorySceneManager* shelves = InventorySceneManager.Get())
        shelves->ShowWalls(std::min(shelves->FirstShownWall(), CurrentWallIndex),
                           std::max(shelves->LastShownWall(), CurrentWallIndex));
    ff::Handle<InventorySceneMovementController> self = this;
    // GetLastCamPos needs the target wall built, so this must follow ShowWalls.
    ff::Tween::Move(camera->transform(), GetLastCamPos(), CameraMovementDuration)
        .OnComplete([self] {
            // The controller may be gone by the time the tween completes; the captured handle then
            // reads as empty.
            if (!self) return;
            if (::InventorySceneManager* shelves = self->InventorySceneManager.Get())
                shelves->ShowWalls(self->CurrentWallIndex, self->CurrentWallIndex);
            self->RefreshButtonStatus();
        });
}

void InventorySceneMovementController::ComeBackToLastPos() {
    ff::Camera* camera = Camera();
    if (!camera) return;
    ff::Handle<InventorySceneMovementController> self = this;
    ff::Tween::Move(camera->transform(), GetLastCamPos(), CameraMovementDuration)
        .OnComplete([self] {
            if (!self) return;
            self->RefreshButtonStatus();
            if (self->ArrowsPanel) self->ArrowsPanel->SetActive(true);
        });
}

void InventorySceneMovementController::RefreshButtonStatus() {
    // Without walls this compares 0 < -1, so both arrows stay off.
    if (RightArrowButton) RightArrowButton->SetInteractable(CurrentWallIndex < WallCount() - 1);
    if (LeftArrowButton) LeftArrowButton->SetInteractable(CurrentWallIndex > 0);
}

ff::Vector3 InventorySceneMovementController::GetLastCamPos() const {
    // The zero vector stands for no wall, an unbuilt one or a missing CameraPos; callers do not
    // tell it from a real position.
    if (CurrentWallIndex < 0 || CurrentWallIndex >= WallCount()) return {};
    InventoryFigureWall* wall = FigureWalls[CurrentWallIndex].Get();
    if (!wall || !wall->CameraPos) return {};
    return wall->CameraPos->transform().position();
}

void InventorySceneMovementController::SubscribeTouch() {
    TovinTools::TouchManager* touch = TovinTools::TouchManager::Instance();
    if (!touch) return;
    touch->onTouchBegan.AddListener([](TovinTools::TouchInput) {});
    touch->onTouchMoved.AddListener([](TovinTools::TouchInput) {});
    touch->onTouchEnded.AddListener([](TovinTools::TouchInput) {});
}

void InventorySceneMovementController::UnSubscribeTouch() {
    if (TovinTools::TouchManager* touch = TovinTools::TouchManager::Instance())
        touch->ClearTouchListeners();
}
