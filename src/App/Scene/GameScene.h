#pragma once
// The game scene: built from the designer data in content/game/ each time "GameScene" is
// loaded. The recipe (GameScene.cpp) calls one builder per concept: the stages (GameStages.h,
// where a stage is added), one builder per content kind (GameContent.h, where a content kind
// is added) and the screen widgets (Widgets.h). Systems (input, UI, tweens, rendering) are
// the program's to install.

#include "App/Scene/GameContent.h"
#include "Platform/Engine/Scene.h"

namespace ff::app {

inline constexpr const char* kGameSceneName = "GameScene";

// Reads every content kind; each fault is logged and kept in `faults`.
GameContent LoadGameContent();

// Builds the scene into `scene` from `content`. Faults in the content (read or found while
// building) are logged and shown on screen in place of the game; nothing of the broken content
// is left in the scene.
void BuildGameScene(Scene& scene, GameContent content);

// Reads the content, then builds (a recipe for SceneManager::RegisterScene).
void BuildGameScene(Scene& scene);

// Registers the "GameScene" recipe with the scene manager. Call once before loading it;
// calling again replaces the recipe.
void RegisterGameScene();

}  // namespace ff::app
