#pragma once
// The camera of the painting stage: an overview, zoom anchors for regions of the figure and
// a close-up of the head. In zoom mode a drop paints a finer group of parts.

#include <vector>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

class DropPaintingGameplayManager;
class FigurePaintingZoomManager;

class FigurePartButton : public ff::Component {
  public:
    ff::Handle<ff::Image> BorderImage;
    ff::Handle<ff::Image> BackgroundImage;
    ff::Color DefaultColor = ff::Color::White();
    ff::Color SelectedColor = ff::Color::White();
    int CamPosIndex = 0;
    ff::Handle<FigurePaintingZoomManager> Zoom;

    void OnSelect() { OnSelect(false); }
    void OnSelect(bool doNotChangeCam);
    void Release();
};

class FigurePaintingZoomManager : public ff::Component,
                                  public SceneSingleton<FigurePaintingZoomManager> {
  public:
    ff::Handle<ff::Camera> Cam;
    std::vector<ff::Handle<ff::GameObject>> CamPoses;
    std::vector<ff::Handle<FigurePartButton>> FigurePartButtons;
    float CameraZPlaneValueForHeadPos = 1.0f;
    std::vector<float> CameraZPlaneValues;
    float CamMovementDuration = 1.0f;
    float CamRotationDuration = 1.0f;
    bool IsInZoomMode = false;
    bool InHeadZoom = false;
    ff::Handle<DropPaintingGameplayManager> Painting;

    void ChangeCamPos(int index);
    // Does nothing for a figure without a head position.
    void ZoomInToHead();
    void ReleaseAllOtherButtons(FigurePartButton* selected);

  protected:
    void Awake() override;
    void Start() override;
};
