#pragma once
// Moves the inventory camera from shelf wall to shelf wall with the two arrow buttons.

#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/UI.h"

class InventoryFigureWall;
class InventorySceneManager;

class InventorySceneMovementController : public ff::Component {
  public:
    ff::Handle<::InventorySceneManager> InventorySceneManager;  // builds the walls it moves to
    // The inventory's walls, first first; walls out of view are not built and read as empty.
    std::vector<ff::Handle<InventoryFigureWall>> FigureWalls;
    ff::Handle<ff::Camera> Cam;
    int CurrentWallIndex = 0;
    float CameraMovementDuration = 0.5f;
    ff::Handle<ff::GameObject> ArrowsPanel;
    ff::Handle<ff::Button> LeftArrowButton;
    ff::Handle<ff::Button> RightArrowButton;

    void Initialize();
    void MoveToTargetDirection(int direction);
    void ComeBackToLastPos();
    void RefreshButtonStatus();
    ff::Vector3 GetLastCamPos() const;
    // The walls are browsed with the arrows only: the touch handlers do nothing.
    void SubscribeTouch();
    void UnSubscribeTouch();

  private:
    int WallCount() const;
    ff::Camera* Camera() const;
};
