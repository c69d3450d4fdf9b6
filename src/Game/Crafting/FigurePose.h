#pragma once
// Model parts that the crafting stages find in a figure kind's models: the ghost-part marker
// of the merging preview, the merging model's parts and platform, and one pose of a pose
// sequence. The stages give them their behaviour; here they are the data the models carry.

#include <vector>

#include "Game/Crafting/FigureRigPart.h"
#include "Game/Crafting/MergeableFigurePart.h"
#include "Platform/Engine/Engine.h"

// Marks a ghost part inside a merging preview; its object is named like the real part.
class PreviewModelPart : public ff::Component {};

// The platform with the ghost figure.
class MergingPreview : public ff::Component {
  public:
    ff::Handle<ff::GameObject> PreviewObject;  // holds the PreviewModelPart ghosts
    ff::Handle<MergeableFigurePart> Platform;  // object "FigurePlatform"

    // Shows the ghosts of the parts that can join the platform next.
    void Show();
    void Hide();
};

// Root of a merging model: the loose parts are the MergeableFigurePart components below it.
class MergingFigure : public ff::Component {
  public:
    ff::PrefabRef MergingPreviewTemplate;
};

// One pose of a pose sequence: the target skeleton, the handle the player drags and its goal.
class FigurePose : public ff::Component {
  public:
    std::vector<ff::Handle<FigureRigPart>> FigurePosParts;  // filled when the pose wakes
    std::vector<ff::Handle<ff::GameObject>> RigParents;     // roots of the target skeleton
    ff::Vector3 HoldObjectStartPos;
    ff::Handle<ff::GameObject> HoldObject;              // carries the collider "HoldObject"
    ff::Handle<ff::GameObject> TargetPosForHoldObject;  // the handle's goal
    ff::Handle<ff::GameObject> GuideLine;               // the line from the start to the goal
    bool IsPassed = false;

    // The goal itself, or the blend reference 1.5 x the remaining way beyond it, so the blend
    // reaches 1 exactly on the goal.
    ff::Vector3 GetHoldObjectTargetPos(bool absolutePos) const;
};
