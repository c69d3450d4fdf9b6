/*
 * Creates the stage managers and wires them to the phase controller from a single table. Each
 * entry pairs a name with one function that adds the component and one that stores it in the
 * controller's field, so a stage is built, found and connected by the same name. BuildStages has
 * to run before ConnectStages, which fills the controller's fields and then links stages to each
 * other.
 */
#include "App/Scene/GameStages.h"

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Flow/GamePlayManager.h"

namespace ff::app {
namespace {

struct StageEntry {
    const char* name;  // the object's name and the phase table's "stage" value
    StageGameplayManagerBase* (*add)(GameObject& object);
    void (*connect)(GamePlayManager& game, StageGameplayManagerBase& stage);
};

// `Reference` is the phase controller's field that points at the stage.
template <class Stage, Handle<Stage> GamePlayManager::*Reference>
constexpr StageEntry Entry(const char* name) {
    // Stage and Reference are template arguments, so neither lambda captures anything and both
    // convert to the plain function pointers that a constexpr table can hold.
    return {name,
            [](GameObject& object) -> StageGameplayManagerBase* {
                return object.AddComponent<Stage>();
            },
            [](GamePlayManager& game, StageGameplayManagerBase& stage) {
                // The cast holds because the stage was found under this entry's name, where this
                // entry's add function put it.
                game.*Reference = static_cast<Stage*>(&stage);
            }};
}

// Creation order is Update order.
constexpr StageEntry kStages[] = {
    Entry<FigurePackageShoppingManager, &GamePlayManager::FigurePackageShoppingManager>(
        "FigurePackageShoppingManager"),
    Entry<FigurePackageOpeningGameplayManager,
          &GamePlayManager::FigurePackageOpeningGameplayManager>(
        "FigurePackageOpeningGameplayManager"),
    Entry<FigurePartsMergingGameplayManager, &GamePlayManager::FigurePartsMergingGameplayManager>(
        "FigurePartsMergingGameplayManager"),
    Entry<DropPaintingGameplayManager, &GamePlayManager::DropPaintingGameplayManager>(
        "DropPaintingGameplayManager"),
    Entry<FigurePosingGameplayManager, &GamePlayManager::FigurePosingGameplayManager>(
        "FigurePosingGameplayManager"),
    Entry<FightGameplayManager, &GamePlayManager::FightGameplayManager>("FightGameplayManager"),
    Entry<InventorySceneManager, &GamePlayManager::InventorySceneManager>("InventorySceneManager"),
};

// Stages that hand over to one another without the controller.
void LinkStages(GamePlayManager& game) {
    // Copies a reference out of the controller, so it has to run after the connect loop has filled
    // the fields.
    if (auto* opening = game.FigurePackageOpeningGameplayManager.Get())
        opening->Merging = game.FigurePartsMergingGameplayManager;
}

}  // namespace

StageGameplayManagerBase* GameStages::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

GameStages BuildStages(Scene& scene) {
    GameStages stages;
    stages.root = scene.CreateObject("Stages");
    for (const StageEntry& entry : kStages)
        stages.byName[entry.name] = entry.add(*scene.CreateObject(entry.name, stages.root));
    return stages;
}

void ConnectStages(const GameStages& stages, GamePlayManager& game) {
    // A stage missing from the map is passed over, and its controller field keeps the value it
    // had.
    for (const StageEntry& entry : kStages)
        if (StageGameplayManagerBase* stage = stages.Find(entry.name)) entry.connect(game, *stage);
    LinkStages(game);
}

}  // namespace ff::app
