#pragma once
// The game's stages, listed once. Each stage is a component on its own object under "Stages";
// the phase controller holds a reference to each, and the phase table names them in "stage".
//
// Adding a stage: declare its class in the game layer (derived from StageGameplayManagerBase,
// with a reference field on GamePlayManager), add one line to kStages in GameStages.cpp, name
// it in a phase of content/game/phases.json, and build its screens with its content.
// The game scene, the end-to-end tests and the game test fixture all build from this list.

#include <map>
#include <string>

#include "Platform/Engine/Engine.h"

class GamePlayManager;
class StageGameplayManagerBase;

namespace ff::app {

struct GameStages {
    GameObject* root = nullptr;  // "Stages"
    // By the name the phase table uses; each lives as long as the scene.
    std::map<std::string, StageGameplayManagerBase*, std::less<>> byName;

    StageGameplayManagerBase* Find(std::string_view name) const;
};

// Creates every stage, each on an object of its name under a "Stages" root.
GameStages BuildStages(Scene& scene);

// Gives the phase controller its reference to each stage, and the stages that reach one
// another directly their references.
void ConnectStages(const GameStages& stages, GamePlayManager& game);

}  // namespace ff::app
