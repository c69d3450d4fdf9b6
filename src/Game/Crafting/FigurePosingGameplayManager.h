#pragma once
// Phase 3: the painted figure is posed through a random pose sequence. Each pose shows a
// handle and a guide line to its goal; dragging the handle blends the figure's bones towards
// the pose, and letting go near the goal completes it. After the last pose, phase 4.

#include <vector>

#include "Game/Crafting/FigurePose.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Plane.h"

class FigurePosingGameplayManager : public StageGameplayManagerBase {
  public:
    static constexpr float kReachDistance = 0.5f;
    static constexpr float kBlendReferenceFactor = 1.5f;

    bool IsActive = false;
    ff::Handle<PosingFigure> CurrentFigure;
    ff::Handle<ff::GameObject> FigureFirstPos;
    ff::Handle<ff::GameObject> FirstFigurePosingReferancePos;
    int CurrentPoseNo = 0;
    std::vector<ff::Handle<FigurePose>> FigurePoses;
    float HoldObjectMovementSpeed = 10.0f;
    bool IsHoldObjectSelected = false;
    ff::PrefabRef GoalParticleTemplate;

    void Initialize() override;
    static float InverseLerp(ff::Vector3 a, ff::Vector3 b, ff::Vector3 value);
    void CheckIfSelectedHoldObjectReachedToTarget();

    FigurePose* CurrentPose() const;
    // The plane the handle is dragged on: through the pose's guide line, facing the camera.
    ff::Plane DragPlane(const FigurePose& pose) const;

  private:
    void OnTouchBegan(const TovinTools::TouchInput& touch);
    void OnTouchMoved(const TovinTools::TouchInput& touch);
    void OnTouchEnded(const TovinTools::TouchInput& touch);
    void WakePose(FigurePose& pose);
    void RetargetFigure();
    void ShowGuide(FigurePose& pose, bool shown);
    ff::Routine CompletePose(ff::Handle<FigurePose> pose);

    bool completing_ = false;
};
