#pragma once
// Turns figure-kind files (content/figures/*.json) into figure definitions: from the one
// description of a kind it makes every model template of it (merging model with its loose
// parts, slots, connection points and preview; painting, posing and fighter models; the pose
// sequences; the enemy variants) and the package picture. Built from one tree, the models
// list their paintable parts in the same depth-first order; loading checks that they do.

#include <memory>
#include <string>
#include <vector>

#include "Game/Crafting/FigureKindReader.h"
#include "Game/Crafting/FigureSO.h"
#include "Platform/Engine/Engine.h"

namespace ff::app {

inline constexpr const char* kFigureKindFolder = "figures";  // under the content folder

// The kind's definition. Its templates build their prototypes in the current scene on first
// use (and again after a scene load).
std::shared_ptr<FigureSO> BuildFigureKind(const FigureKindDescription& description);

// The object names of the paintable parts under `root`, depth-first, inactive ones included.
std::vector<std::string> PaintablePartNames(const GameObject& root);

// Empty when the kind's models (merging, painting, posing, fighter and every enemy variant)
// list the same paintable parts in the same order; else what differs. Needs a current engine.
std::string CheckModelsAgree(const FigureSO& kind);

struct FigureKindSet {
    std::vector<std::shared_ptr<const FigureSO>> kinds;  // sorted by file name
    std::vector<std::string> errors;  // one per refused file, naming the file and the field
};

// Reads every .json file of `folder`. A refused file is logged as an error and left out; the
// other kinds still load. Needs a current engine (the models are checked).
FigureKindSet LoadFigureKinds(const std::string& folder);

// The kinds of <content>/figures, read once per content folder and kept for the program's run
// (definitions are read-only; scene loads rebuild only their prototypes).
const FigureKindSet& ShippedFigureKinds();

}  // namespace ff::app
