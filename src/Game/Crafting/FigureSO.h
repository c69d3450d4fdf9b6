#pragma once
// The read-only definition of one figure kind, built from its content file: the kind ID and
// name, the package picture, and one model template per crafting stage, the pose sequences,
// the player-side fighter and the enemy-side fighters. The stages instantiate their own model
// from it; a figure travels between them only by its instance ID and its part order.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Texture.h"

class FigureSO {
  public:
    std::string ID;                              // kind ID; unique, without "_"
    std::string Name;                            // what players read ("Knight")
    std::shared_ptr<ff::Texture> PreviewSprite;  // front of a package of this kind
    ff::PrefabRef MergingFigure;
    ff::PrefabRef PaintingFigure;
    ff::PrefabRef PosingFigure;
    std::vector<ff::PrefabRef> PoseGroupTemplates;  // each holds one ordered pose sequence
    ff::PrefabRef Figure;  // the player-side fighter; its ID is this ID, its Power the base
    std::vector<ff::PrefabRef> EnemyFigures;  // one is picked per enemy of this kind
};
