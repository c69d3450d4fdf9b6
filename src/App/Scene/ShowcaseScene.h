#pragma once
// The showcase scene: a few primitive figures on a platform, a camera, a label, a button that
// counts clicks, and a figure part that can be painted and dragged with the mouse.
// It needs physics and the touch source in the engine (Physics::Install, and a DesktopRuntime
// or Input::Install with EventSystem::Install).

#include "Platform/Engine/Scene.h"

namespace ff::app {

inline constexpr const char* kShowcaseSceneName = "Showcase";

// Builds the scene into `scene` (a recipe for SceneManager::RegisterScene).
void BuildShowcaseScene(Scene& scene);
// Registers the "Showcase" recipe with the scene manager.
void RegisterShowcaseScene();

}  // namespace ff::app
