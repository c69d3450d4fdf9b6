#pragma once
// The game scene: built from the designer data in content/ (the phase table and the
// placeholder stages) each time "GameScene" is loaded.

#include <string>

namespace ff::app {

inline constexpr const char* kGameSceneName = "GameScene";

// Registers the "GameScene" recipe with the scene manager. Call once before loading it;
// calling again replaces the recipe.
void RegisterGameScene();

}  // namespace ff::app
