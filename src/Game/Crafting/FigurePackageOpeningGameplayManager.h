#pragma once
// Phase 1, first half: the bought package stands in front of the camera and the player
// tears it open by swiping sideways. When it opens, the merging model is made, the camera
// moves to the workbench and the merging stage starts, in the same phase.

#include "Game/Crafting/FigurePackage.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"

class FigurePackageOpeningGameplayManager : public StageGameplayManagerBase {
  public:
    enum class OpeningDirections { None = 0, Left = 1, Right = 2 };

    static constexpr float kMinimumMove = 0.1f;  // pixels per frame
    // A frame that brings no new finger position (a mouse slower than the frame rate) keeps
    // the last movement this long; only a finger still for longer stops the tear.
    static constexpr float kStillSeconds = 0.05f;

    ff::Handle<ff::GameObject> PackageOpeningPos;
    ff::Handle<FigurePackage> CurrentFigurePackage;
    ff::Handle<ff::GameObject> PakcageDroppingPos;
    ff::Handle<ff::GameObject> PackageOpeningBackground;
    ff::Handle<ff::Camera> Camera;
    ff::Handle<ff::GameObject> CameraDroppingPos;
    ff::Handle<ff::GameObject> UIPanel;
    OpeningDirections OpeningDirection = OpeningDirections::None;
    float MergingCameraFov = 40.0f;
    ff::Handle<FigurePartsMergingGameplayManager> Merging;

    void Initialize() override;
    void FigurePackageCompleted();
    // The opening animation's speed for one frame's movement.
    float OpeningSpeedFor(ff::Vector2 delta, float normalizedTime) const;

  private:
    void OnTouchMoved(const TovinTools::TouchInput& touch);
    void OnTouchEnded(const TovinTools::TouchInput& touch);
    void ChooseSide(ff::Vector2 delta);
    // The frame's movement, or the last one while the finger has not been still for long.
    ff::Vector2 MovementOf(const TovinTools::TouchInput& touch);
    ff::Routine StartMergingLater(ff::Handle<FigurePackage> package);

    ff::Vector2 lastMove_;
    float stillSeconds_ = kStillSeconds * 2;  // since the last movement; still at the start
};
