#include "Game/Battle/BattleContentReader.h"

#include <cstdint>
#include <set>

#include "Game/Flow/ContentFields.h"
#include "Game/Flow/DataManager.h"
#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;
using Status = MapSlot::AvailabilityStatuses;

// Anything but an array of exactly three items is refused as a whole and yields the zero vector,
// so the caller can carry on and later faults are still found.
ff::Vector3 ReadVector(Field field) {
    const ff::data::Value* value = field.value();
    if (!value || !value->IsArray() || value->Items().size() != 3) {
        field.FailExpecting("three numbers [x, y, z]");
        return {};
    }
    return {field[0].Float(), field[1].Float(), field[2].Float()};
}

BattleAnchorDescription ReadAnchor(Field field) {
    return {ReadVector(field["position"]), ReadVector(field["rotation"])};
}

// Needs map.tileSize already set, because the positions are stored in scaled units. With three
// rows of five characters and a tile size of 1.6, depth is 2 and width is 4: the first slot lands
// at x = (0 - 2) * 1.6 = -3.2, z = (1 - 0) * 1.6 = 1.6, and the last at x = 3.2, z = -1.6.
void ReadLayout(Field layout, BattleMapDescription& map) {
    const std::vector<Field> rows = layout.Items();
    if (rows.empty()) layout.Fail("has no rows; give at least one row of slots");
    const float depth = static_cast<float>(rows.size()) - 1.0f;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string row = rows[r].String();
        // Taken per row, so each row is centred by its own length: a row of four beside a row of
        // five sits half a tile off its columns. Spaces count towards the length.
        const float width = static_cast<float>(row.size()) - 1.0f;
        for (size_t c = 0; c < row.size(); ++c) {
            Status status;
            switch (row[c]) {
                case '.':
                    status = Status::ForEveryone;
                    break;
                case 'P':
                    status = Status::ForPlayer;
                    break;
                case 'E':
                    status = Status::ForEnemy;
                    break;
                case 'N':
                    status = Status::ForNoOne;
                    break;
                // Leaves a gap without using up a slot number: "E E" gives slots 0 and 1, one tile
                // either side of the centre.
                case ' ':
                    continue;
                default:
                    rows[r].Fail(std::string("holds '") + row[c] +
                                 "'; use '.', 'P', 'E', 'N' or a space");
                    continue;
            }
            // Status and position are pushed together, after both skipping cases, so that one slot
            // number indexes both lists.
            map.slots.push_back(status);
            // Centred on the origin; the first row is the far (enemy) edge.
            map.slotPositions.push_back({(static_cast<float>(c) - width / 2) * map.tileSize, 0,
                                         (depth / 2 - static_cast<float>(r)) * map.tileSize});
        }
    }
}

// The order matters: the tile size must come before the layout that multiplies by it, and the
// layout before the enemy order, whose numbers are bounded by the slot count.
void ReadMap(Field m, BattleMapDescription& map) {
    map.name = m["name"].String();
    map.origin = ReadVector(m["origin"]);
    map.tileSize = m["tileSize"].Float(1.6f, {.min = 0.5, .max = 10});
    map.groundColor = ff::ReadColor(m["groundColor"], false).value_or(map.groundColor);
    ReadLayout(m["layout"], map);
    const int slotCount = static_cast<int>(map.slots.size());
    if (const Field order = m["enemyOrder"]; order.value()) {
        std::set<int> seen;
        for (Field item : order.Items()) {
            const int slot = item.Int({.min = 0, .max = static_cast<double>(slotCount - 1)});
            if (!seen.insert(slot).second) item.Fail("names a slot twice; list each slot once");
            map.enemyOrder.push_back(slot);
        }
    } else {
        // Without an explicit order, the layout "EEEEE", ".....", "PPPPP" gives 0, 1, 2, 3, 4.
        for (int i = 0; i < slotCount; ++i)
            if (map.slots[i] == Status::ForEnemy) map.enemyOrder.push_back(i);
    }
    // Counts the spawn order, not the 'E' characters: an explicit order of four slots is refused
    // even if the layout marks five.
    if (static_cast<int>(map.enemyOrder.size()) < kMostEnemiesInALineUp)
        m["layout"].Fail("has " + std::to_string(map.enemyOrder.size()) +
                         " enemy slots; a generated line-up needs " +
                         std::to_string(kMostEnemiesInALineUp));
    for (Field p : m["spawnPoints"].Items()) map.spawnPoints.push_back(ReadVector(p));
    if (static_cast<int>(map.spawnPoints.size()) < kMinSpawnPoints)
        m["spawnPoints"].Fail("has " + std::to_string(map.spawnPoints.size()) +
                              " points; give at least " + std::to_string(kMinSpawnPoints) +
                              ", one per figure that may fight");
    map.fightCamera = ReadAnchor(m["fightCamera"]);
}

// A loop total grows by `increase` per generated level; at the highest level the store holds
// it must still be a line-up the fight can score.
void BoundLoopTotal(Field loop, const char* firstName, int first, const char* increaseName,
                    int increase) {
    // Worked out in 64 bits, since the increase alone may be as large as kMostLineUpTotal and its
    // product with the levels could overflow an int before the comparison.
    const int64_t levels = DataManager::MostLevel + 2;
    const int64_t highest = int64_t{first} + int64_t{increase} * levels;
    if (highest <= kMostLineUpTotal) return;
    loop[increaseName].Fail("gives level " + std::to_string(DataManager::MostLevel) +
                            " a total of " + std::to_string(highest) + "; keep " + firstName +
                            " + " + increaseName + " x " + std::to_string(levels) + " at most " +
                            std::to_string(kMostLineUpTotal));
}

}  // namespace

std::optional<BattleMapsDescription> ParseBattleMaps(const std::string& text,
                                                     const std::string& source,
                                                     std::string& error) {
    return ff::data::ReadText<BattleMapsDescription>(
        text, source,
        [](Field root, BattleMapsDescription& out) {
            out.placementCamera = ReadAnchor(root["placementCamera"]);
            for (Field m : root["maps"].Items()) ReadMap(m, out.maps.emplace_back());
            if (out.maps.empty()) root["maps"].Fail("is empty; a fight needs at least one map");
        },
        error);
}

// The loop totals are bounded one by one first, then together with their growth. Each level is
// then checked against the map it names.
std::optional<LineUpsDescription> ParseLineUps(const std::string& text, const std::string& source,
                                               const std::vector<int>& enemySlots,
                                               std::string& error) {
    return ff::data::ReadText<LineUpsDescription>(
        text, source,
        [&enemySlots](Field root, LineUpsDescription& out) {
            const Field loop = root["loop"];
            constexpr double most = kMostLineUpTotal;
            out.firstTotalPower = loop["firstTotalPower"].Int({.min = 1, .max = most});
            out.powerIncrease = loop["powerIncrease"].Int({.min = 0, .max = most});
            out.firstTotalPrize = loop["firstTotalPrize"].Int({.min = 0, .max = most});
            out.prizeIncrease = loop["prizeIncrease"].Int({.min = 0, .max = most});
            BoundLoopTotal(loop, "firstTotalPower", out.firstTotalPower, "powerIncrease",
                           out.powerIncrease);
            BoundLoopTotal(loop, "firstTotalPrize", out.firstTotalPrize, "prizeIncrease",
                           out.prizeIncrease);
            for (Field level : root["levels"].Items()) {
                LineUpDescription& d = out.levels.emplace_back();
                // The size is converted before 1 is subtracted, so an empty list gives an upper
                // bound of -1 instead of a huge unsigned number.
                d.map =
                    level["map"].Int({.min = 0, .max = static_cast<double>(enemySlots.size()) - 1});
                for (Field e : level["enemies"].Items())
                    d.enemies.push_back(
                        {e["kind"].String(),
                         e["power"].Int({.min = 1, .max = double(DataManager::MostPower)}),
                         e["prize"].Int({.min = 0, .max = double(DataManager::MostPower)})});
                // A refused map number does not stop the reading, so the index is checked again
                // before use. With enemySlots {5, 7}, six enemies are refused on map 0 and
                // accepted on map 1.
                if (d.map >= 0 && d.map < static_cast<int>(enemySlots.size()) &&
                    static_cast<int>(d.enemies.size()) > enemySlots[d.map])
                    level["enemies"].Fail("has more enemies than map " + std::to_string(d.map) +
                                          " has enemy slots");
            }
        },
        error);
}

// Groups the entries by kind, using each member's key as the kind. Within a kind, all colour lists
// must have the same length, because one pattern number indexes them all.
std::optional<EnemyColorPatterns> ParseEnemyColorPatterns(const std::string& text,
                                                          const std::string& source,
                                                          std::string& error) {
    return ff::data::ReadText<EnemyColorPatterns>(
        text, source,
        [](Field root, EnemyColorPatterns& out) {
            for (Field kind : root["colorPatterns"].Members()) {
                auto& patterns = out[std::string(kind.key())];
                for (Field p : kind.Items()) {
                    ColorPatternDescription& d = patterns.emplace_back();
                    d.material = p["material"].String();
                    // An unreadable colour is replaced by white rather than dropped, which keeps
                    // later colours at their pattern numbers and the length comparison below
                    // meaningful.
                    for (Field c : p["colors"].Items())
                        d.colors.push_back(ff::ReadColor(c, true).value_or(ff::Color::White()));
                    // The first entry is compared with itself and passes, setting the length for
                    // the rest: after a first list of two colours, a list of three is refused.
                    if (d.colors.size() != patterns.front().colors.size())
                        p["colors"].Fail("has " + std::to_string(d.colors.size()) +
                                         " colours, the kind's first entry " +
                                         std::to_string(patterns.front().colors.size()) +
                                         "; one pattern number picks from every list");
                }
            }
        },
        error);
}
