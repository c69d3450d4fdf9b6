#pragma once
// The crafting side of the game scene, from content/game/crafting.json and the phase table's
// anchors: the shop's card holders with their packages, the opening and merging workbench,
// the painting turntable with its pots and colour drop, the posing stage, their screen panels,
// and the desktop's test video for rewarded purchases.
//
// Anchors it reads from the phase table (by name): PackageSelectingCamera, PackageOpeningPos,
// PackageDroppingPos, MergingCamera, MergingFigureSpawnPos, PreviewSpawnPos, PaintingCamera,
// PaintingZoomCamera, PaintingFigurePos, PosingFigurePos. Props: ShopShelf, Workbench. It registers
// the objects the phase table shows per phase: ShopHolders, Phase0Panel..Phase3Panel, Turntable,
// PaintPots.

#include <optional>
#include <string>

#include "App/Scene/GameContent.h"
#include "Game/Crafting/CraftingContentReader.h"
#include "Platform/Engine/Engine.h"

class GamePlayManager;

namespace ff::app {

inline constexpr const char* kCraftingFile = "game/crafting.json";

std::optional<CraftingDescription> LoadCraftingContent(GameContent& content);

struct CraftingObjects {
    GameObject* world = nullptr;   // "Crafting"
    GameObject* panels = nullptr;  // "Crafting Panels", on the canvas
};

// Builds and wires the crafting stages' scene objects; faults (a missing anchor, a holder
// naming an unknown kind) go to `content`.
CraftingObjects BuildCraftingContent(Scene& scene, GameObject* canvas,
                                     const CraftingDescription& crafting,
                                     const FigureKindSet& kinds, GamePlayManager& game,
                                     SceneNames& names, GameContent& content);

}  // namespace ff::app
