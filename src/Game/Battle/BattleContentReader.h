#pragma once
// Reads the battle's designer data (content/battle/): the maps, the hand-made line-ups with
// the loop totals, and the enemies' colour patterns. Pure readers: the scene builder turns
// the descriptions into objects. Every refusal names the file, the field and what would fix it.
//
//   maps.json     {"placementCamera": {...}, "maps": [{"name": "Meadow", "origin": [x, y, z],
//                  "tileSize": 1.6, "layout": ["EEEEE", ".....", "PPPPP"],
//                  "enemyOrder": [2, 1, 3], "spawnPoints": [[x, y, z], ...],
//                  "fightCamera": {"position": [...], "rotation": [...]}}]}
//     Layout rows run from the enemy's edge to the player's; one character per slot:
//     '.' either side, 'P' player, 'E' enemy, 'N' nobody, ' ' no slot. Slots are numbered
//     row by row. "enemyOrder" (optional) lists slot numbers in spawn order; by default the
//     'E' slots in slot order. Spawn points and cameras are relative to the origin.
//   lineups.json  {"loop": {"firstTotalPower": 30, "powerIncrease": 4, "firstTotalPrize": 60,
//                  "prizeIncrease": 8}, "levels": [{"map": 0, "enemies": [{"kind": "Knight",
//                  "power": 5, "prize": 20}]}]}
//   enemies.json  {"colorPatterns": {"Knight": [{"material": "Chest",
//                  "colors": ["#aa0000", "#00aa00"]}]}}

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/Battle/MapSlot.h"
#include "Platform/Engine/Math.h"

struct BattleAnchorDescription {
    ff::Vector3 position;
    ff::Vector3 eulerAngles;  // degrees
};

struct BattleMapDescription {
    std::string name;
    ff::Vector3 origin;
    float tileSize = 1.6f;  // scene units between slot centres
    ff::Color groundColor = ff::Color::FromHex(0x4f8a3c);
    std::vector<MapSlot::AvailabilityStatuses> slots;  // in slot order
    std::vector<ff::Vector3> slotPositions;            // relative to the origin
    std::vector<int> enemyOrder;                       // slot numbers in spawn order
    std::vector<ff::Vector3> spawnPoints;              // relative to the origin
    BattleAnchorDescription fightCamera;               // relative to the origin
};

struct BattleMapsDescription {
    BattleAnchorDescription placementCamera;  // world space
    std::vector<BattleMapDescription> maps;
};

struct LineUpEnemyDescription {
    std::string kind;  // a figure kind ID
    int power = 1;
    int prize = 0;
};

struct LineUpDescription {
    int map = 0;
    std::vector<LineUpEnemyDescription> enemies;
};

struct LineUpsDescription {
    int firstTotalPower = 0;
    int powerIncrease = 0;
    int firstTotalPrize = 0;
    int prizeIncrease = 0;
    std::vector<LineUpDescription> levels;  // entry n serves level n
};

struct ColorPatternDescription {
    std::string material;           // the material (shape) name it recolours
    std::vector<ff::Color> colors;  // entry k belongs to pattern k
};

using EnemyColorPatterns = std::map<std::string, std::vector<ColorPatternDescription>>;

// Everything of content/battle/ that the scene is built from.
struct BattleDescription {
    BattleMapsDescription maps;
    LineUpsDescription lineUps;
};

inline constexpr int kMinSpawnPoints = 5;  // one per figure that may be loaded
inline constexpr int kMostEnemiesInALineUp = 5;
// The most power or prize one line-up may hold, hand-made or generated at the highest level
// the store holds: a fight's score multiplies an enemy's power by up to 100 and must stay a
// whole number.
inline constexpr int kMostLineUpTotal = 10000000;

// Each answers nothing and sets `error` (every fault, one per line) when the text is refused.
std::optional<BattleMapsDescription> ParseBattleMaps(const std::string& text,
                                                     const std::string& source, std::string& error);
// `mapCount` bounds the map numbers; `enemySlots[m]` is the number of enemy slots of map m.
std::optional<LineUpsDescription> ParseLineUps(const std::string& text, const std::string& source,
                                               const std::vector<int>& enemySlots,
                                               std::string& error);
std::optional<EnemyColorPatterns> ParseEnemyColorPatterns(const std::string& text,
                                                          const std::string& source,
                                                          std::string& error);
