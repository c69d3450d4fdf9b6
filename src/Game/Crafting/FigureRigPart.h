#pragma once
// Drives one bone of a posable rig: blends from where the bone stood at the last Initialize
// towards the target anchor, never past either end.

#include "Platform/Engine/Engine.h"

class FigureRigPart : public ff::Component {
  public:
    ff::Handle<ff::GameObject> TargetPos;  // the pose this bone blends towards; none = idle
    float TargetLerpValue = 0.0f;          // 0 = start pose, 1 = target pose

    // The bone's current world placement becomes the start; both blends go back to 0.
    void Initialize();

    float lerpValue() const { return lerpValue_; }
    float MovementSpeed() const { return movementSpeed_; }  // per second

  protected:
    void Start() override { Initialize(); }
    void Update() override;

  private:
    ff::Vector3 startPos_;
    ff::Quaternion startRot_;
    float movementSpeed_ = 18.0f;
    float lerpValue_ = 0.0f;
};
