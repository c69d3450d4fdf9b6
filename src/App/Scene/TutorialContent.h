#pragma once
// The tutorial's content kind (content/game/tutorial.json): its hint objects, placed on the
// panels and in the world parts they explain, the manager's named pointers and blockers, its
// step list, and the paths of its four moving hands through the stages' objects. Built after
// every other content kind, since its hints sit on their objects.

#include <optional>

#include "App/Scene/GameContent.h"
#include "Game/Meta/TutorialContentReader.h"

class GamePlayManager;
class TutorialManager;

namespace ff::app {

inline constexpr const char* kTutorialFile = "game/tutorial.json";

// Reads and checks the file; a fault goes into `content` and nothing is returned.
std::optional<TutorialDescription> LoadTutorialContent(GameContent& content);

// Makes the hints (all hidden), fills the manager's steps, pointers and hand paths. A name
// that does not resolve is a fault in `content`, and the manager is then left without steps.
void BuildTutorial(Scene& scene, const TutorialDescription& tutorial, TutorialManager& manager,
                   GamePlayManager& game, const SceneNames& names, GameContent& content);

}  // namespace ff::app
