#pragma once
// Model parts that the crafting stages find in a figure kind's models: the ghost-part marker
// of the merging preview, the merging model's parts and platform, and one pose of a pose
// sequence. The stages give them their behaviour; here they are the data the models carry.

#include <vector>

#include "Game/Crafting/FigureRigPart.h"
#include "Platform/Engine/Engine.h"

// Marks a ghost part inside a merging preview; its object is named like the real part.
class PreviewModelPart : public ff::Component {};

// One loose part of a merging model, or the preview's platform.
class MergeableFigurePart : public ff::Component {
  public:
    bool IsSelectable = true;
    int PriorityLevelForConnection = 0;  // of two connecting parts the higher one is the parent
    // Named after the parts that connect here; grows when parts connect.
    std::vector<ff::Handle<ff::GameObject>> ConnectionPoints;
    std::vector<ff::Handle<MergeableFigurePart>> ConnectedParts;
    // Root of this part's assembly: one inactive slot per part that can end up attached here,
    // named exactly like that part's object.
    ff::Handle<ff::GameObject> AllPartsParent;
    ff::Vector3 startPos;
    bool CanCheckSelfMatch = false;
};

// The platform with the ghost figure.
class MergingPreview : public ff::Component {
  public:
    ff::Handle<ff::GameObject> PreviewObject;  // holds the PreviewModelPart ghosts
    ff::Handle<MergeableFigurePart> Platform;  // object "FigurePlatform"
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
};
