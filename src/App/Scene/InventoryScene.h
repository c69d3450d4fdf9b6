#pragma once
// The inventory phase, built from content/inventory/shelves.json: the shelf walls with their
// camera anchors, the holder template, the effects, and the screens for browsing the walls
// and for the close view with its repair and power-up buttons ("Phase5Panel").

#include <optional>

#include "App/Scene/GameContent.h"
#include "Game/Battle/InventoryContentReader.h"
#include "Platform/Engine/Engine.h"

class GamePlayManager;
class InventorySceneManager;
class TutorialManager;

namespace ff::app {

inline constexpr const char* kInventoryShelvesFile = "inventory/shelves.json";

// Nothing (a fault added) when the file is missing or refused.
std::optional<InventoryShelvesDescription> LoadInventoryShelves(GameContent& content);

struct InventoryObjects {
    GameObject* world = nullptr;    // "InventoryWalls"
    GameObject* screens = nullptr;  // "Phase5Panel"
};

// Gives the shop's package prices to the repair price and the inventory's exit buttons to the
// repair tutorial.
InventoryObjects BuildInventoryScene(Scene& scene, GameObject& canvas,
                                     InventorySceneManager& inventory, TutorialManager* tutorial,
                                     const InventoryShelvesDescription& shelves, SceneNames& names);

}  // namespace ff::app
