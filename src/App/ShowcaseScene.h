#pragma once
// The showcase scene: a few primitive figures on a platform, a camera, a label, a button that
// counts clicks, and a figure part that can be painted and dragged with the mouse.

#include "Platform/Engine/Scene.h"

namespace ff::app {

inline constexpr const char* kShowcaseSceneName = "Showcase";

// Builds the scene into `scene` (a recipe for SceneManager::RegisterScene).
void BuildShowcaseScene(Scene& scene);
// Registers the "Showcase" recipe with the scene manager.
void RegisterShowcaseScene();

}  // namespace ff::app
