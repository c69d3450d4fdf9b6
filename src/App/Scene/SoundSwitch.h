#pragma once
// The player's sound switch on the start screen: one button that turns the game's sound on or
// off and says which it is; the choice is stored and holds over restarts.

#include "Platform/Engine/Engine.h"

namespace ff::app {

inline constexpr const char* kSoundOnLabel = "Sound: on";
inline constexpr const char* kSoundOffLabel = "Sound: off";

// Under the level banner at the screen's top left.
void BuildSoundSwitch(Scene& scene, GameObject* startScreen);

}  // namespace ff::app
