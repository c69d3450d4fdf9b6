#pragma once
// The scripted player's fight: it looks at the fight as a player sees it and answers with
// touches (drags) through the ordinary touch input. The scripted player (ScriptedPlayer.h)
// and the fight simulator use it.

#include <optional>

#include "App/Scene/Hand.h"
#include "Platform/Input/Input.h"

namespace ff::app {

// The next gesture for the fight in the current scene, or none when the player has nothing
// to do now (the enemy's tour, a pause, the fight over, figures still flying). Placement:
// each waiting figure onto the free slot nearest the player's edge. Player's tour: the
// strongest own figure on the weakest enemy. `frames` is how many frames the drag lasts.
std::optional<TouchScript> NextFightGesture(int frames = 12);
// The same, touched by `hand`: a human hand drags from a point of the figure's body (the
// attacker's, not its tile) to a point of the target's body, at a person's speed.
std::optional<TouchScript> NextFightGesture(Hand& hand);

}  // namespace ff::app
