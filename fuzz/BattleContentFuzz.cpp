// The battle's content files (maps, line-ups, enemy colour patterns): any bytes must read or
// be refused. The first byte picks the reader so that one corpus serves all three.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Game/Battle/BattleContentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (data[0] % 3) {
        case 0: {
            auto maps = ParseBattleMaps(text, "maps.json", error);
            if (!maps) break;
            for (const auto& map : maps->maps) {
                if (map.slots.size() != map.slotPositions.size()) __builtin_trap();
                for (int slot : map.enemyOrder) {
                    if (slot < 0 || slot >= static_cast<int>(map.slots.size())) __builtin_trap();
                }
            }
            break;
        }
        case 1: {
            const std::vector<int> enemySlots{5, 3, 1};
            auto lineUps = ParseLineUps(text, "lineups.json", enemySlots, error);
            if (!lineUps) break;
            for (const auto& level : lineUps->levels) {
                if (level.map < 0 || level.map >= static_cast<int>(enemySlots.size()) ||
                    static_cast<int>(level.enemies.size()) > enemySlots[level.map]) {
                    __builtin_trap();
                }
            }
            break;
        }
        default:
            ParseEnemyColorPatterns(text, "enemies.json", error);
            break;
    }
    return 0;
}
