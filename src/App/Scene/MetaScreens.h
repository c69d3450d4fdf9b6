#pragma once
// The level's overlay screens on the canvas: the start screen with the level number, the
// play screen, the end screen with its win and loss layouts, and the world rank view with its
// rows. The fight's end-screen revive button is handed to the fight stage.

#include "App/Scene/GameContent.h"
#include "Platform/Engine/Engine.h"

class FightGameplayManager;

namespace ff::app {

inline constexpr int kPrizeMultiplier = 3;  // bound to the rewarded and the free button

// Builds "UIManager" with its screens under `canvas` and registers the screens in `names`.
GameObject* BuildMetaScreens(Scene& scene, GameObject& canvas, FightGameplayManager* fight,
                             SceneNames& names);

}  // namespace ff::app
