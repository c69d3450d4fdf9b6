#pragma once
// Stand-ins for the stages that are not built yet: one screen panel per phase with buttons
// that move to the next phase, end the level, or go back to the shop. When a real stage lands,
// its panel goes from here (and from the phase table's "sceneObjects"); when all have landed,
// this file goes.

#include "App/Scene/GameContent.h"
#include "App/Scene/GameStages.h"

namespace ff::app {

// Builds the panels under a "Placeholder Panels" object on `canvas`, registers each as
// "Phase<N>Panel" in `names`, and returns their root.
GameObject* BuildPlaceholderStages(Scene& scene, GameObject* canvas, const GameStages& stages,
                                   SceneNames& names);

}  // namespace ff::app
