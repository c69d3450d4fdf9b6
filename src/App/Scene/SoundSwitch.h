#pragma once
// The player's sound and music switches on the start screen: each a button that turns its
// part of the game's sound on or off and says which it is; the choice is stored and holds over
// restarts. Sound silences everything; music only the loops, so effects can play alone.

#include <string>

#include "Platform/Engine/Engine.h"

namespace ff::app {

// The switches' labels in the player's language ("Sound: on").
std::string SoundSwitchLabel(bool on);
std::string MusicSwitchLabel(bool on);

// Under the level banner at the screen's top left, music beside sound: below them the shop's
// hint takes the width of the screen.
void BuildSoundSwitch(Scene& scene, GameObject* startScreen);

}  // namespace ff::app
