#pragma once
// The battle side of the game scene, built from content/battle/: the maps with their slots,
// spawn points and camera anchors, the enemy side with its line-ups and loop totals, the
// drag surfaces and the aiming arrow, and the fight's screens (placement, tours, the end of
// the fight with the revive).

#include <map>
#include <string>
#include <vector>

#include "App/Scene/GameContent.h"
#include "Game/Battle/BattleContentReader.h"
#include "Game/Battle/EnemyFigureColorizer.h"
#include "Platform/Engine/Engine.h"

class FightGameplayManager;
class FigureInventoryManager;

namespace ff::app {

inline constexpr const char* kBattleFolder = "battle";  // under the content folder

// Reads content/battle/maps.json and lineups.json; nothing (faults added) when refused.
std::optional<BattleDescription> LoadBattleContent(GameContent& content);

struct BattleObjects {
    GameObject* world = nullptr;    // "Battle": maps, anchors, drag surfaces, the arrow
    GameObject* screens = nullptr;  // "Phase4Panel" on the canvas: the fight's screens
};

// Everything a fight needs: the maps, the enemy side with its line-ups and loop totals, the
// drag surfaces, the arrow and the screens. A line-up that names a kind without enemy
// templates is a fault.
BattleObjects BuildBattle(Scene& scene, GameObject& canvas, FightGameplayManager& fight,
                          const FigureInventoryManager& inventory, const BattleDescription& battle,
                          SceneNames& names, GameContent& content);

// The colour alternatives of a kind's enemies, read once from content/battle/enemies.json;
// empty for a kind without patterns (its enemies keep their colours).
std::vector<EnemyFigureColorizer::MaterialAlternative> EnemyColorAlternatives(
    const std::string& kindId);

// The floating "-N" label of counter-damage (a TextMesh), shared by every fighter.
PrefabRef DecreaseTextTemplate();

}  // namespace ff::app
