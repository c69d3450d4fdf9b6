#pragma once
// One loose part of a merging model, or the preview's platform. A part lies on the tray
// (physics on), is dragged (gravity off, colliders off), flies to a slot (kinematic) or is
// attached (its loose object hidden, its slot shown in the parent's assembly).

#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Physics.h"

class FigurePartsMergingGameplayManager;

class MergeableFigurePart : public ff::Component {
  public:
    bool IsSelectable = true;
    ff::Handle<ff::RigidBody> Rb;        // the own object's body when not set
    int PriorityLevelForConnection = 0;  // of two connecting parts the higher one is the parent
    // Named after the parts this part connects to; grows when parts connect.
    std::vector<ff::Handle<ff::GameObject>> ConnectionPoints;
    std::vector<ff::Handle<MergeableFigurePart>> ConnectedParts;
    // Root of this part's assembly: one inactive slot per part that can end up attached here,
    // named exactly like that part's object.
    ff::Handle<ff::GameObject> AllPartsParent;
    ff::Vector3 startPos;
    bool CanCheckSelfMatch = false;
    ff::Handle<FigurePartsMergingGameplayManager> Stage;  // set when the stage takes the part

    // Picked up: gravity off, rotation frozen, colliders off.
    MergeableFigurePart* Selected();
    // Let go: physics back on; without a match the part checks itself once it lands.
    void Release(bool isMatchHappen);
    void ChangeCollidersStatus(bool isEnable);
    void ColliderScaleReset();
    // Pushes the part from the near edge back towards the tray.
    void PushBackTowards(ff::Vector3 from, ff::Vector3 target);

    float positionCheck() const { return positionCheck_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    float positionCheck_ = 1.0f;
};
