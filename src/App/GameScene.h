#pragma once
// The game scene: built from the designer data in content/game/ (the phase table, camera
// anchors and props) each time "GameScene" is loaded, with placeholder panels for the stages
// that are not built yet. Systems (input, UI, tweens, rendering) are the program's to install.

#include <string>

#include "Platform/Engine/Scene.h"

namespace ff::app {

inline constexpr const char* kGameSceneName = "GameScene";

// Builds the scene into `scene` (a recipe for SceneManager::RegisterScene). Unreadable
// content is logged as a set-up fault and leaves a scene that shows a notice instead.
void BuildGameScene(Scene& scene);

// Registers the "GameScene" recipe with the scene manager. Call once before loading it;
// calling again replaces the recipe.
void RegisterGameScene();

}  // namespace ff::app
