// The battle's content files: what ships meets what the fight needs, and a wrong file is
// refused with the file, the field and the fix named.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Game/Battle/BattleContentReader.h"

namespace {

// A missing file raises nothing here: the text comes back empty and it's left to the parser to
// judge it.
std::string ReadShipped(const std::string& file) {
    std::ifstream in(std::string(FF_TEST_CONTENT_DIR) + "/battle/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One map with everything fixed but its layout rows and spawn points. Each mark stands inside its
// own brackets, so what replaces it must be a list of JSON values without brackets, such as two
// quoted rows.
const char* kMap = R"({"placementCamera": {"position": [0, 9, -8], "rotation": [50, 0, 0]},
  "maps": [{"name": "M", "origin": [0, 0, 0], "layout": [%LAYOUT%],
            "spawnPoints": [%SPAWNS%],
            "fightCamera": {"position": [0, 9, -8], "rotation": [45, 0, 0]}}]})";

// Fills the template with the given rows and as many spawn points as asked. All points share one
// position, since these cases depend on their number only.
std::string MapText(const std::string& layout, int spawns) {
    std::string spawnList;
    // The separator goes before every point but the first, so 2 gives "[0, 0, -4], [0, 0, -4]" and
    // 0 gives an empty list, with no trailing comma to break the JSON.
    for (int i = 0; i < spawns; ++i) spawnList += std::string(i ? ", " : "") + "[0, 0, -4]";
    std::string s = kMap;
    // 8 is the length of either mark, percent signs included; renaming a mark means changing its
    // count as well.
    s.replace(s.find("%LAYOUT%"), 8, layout);
    s.replace(s.find("%SPAWNS%"), 8, spawnList);
    return s;
}

// The three files are read in order of dependence: the line-ups are checked against the maps'
// enemy slots, and the colours against the kinds the line-ups use.
TEST(BattleContentReaderTest, TheShippedMapsAndLineUpsHoldWhatTheFightNeeds) {
    std::string error;
    auto maps = ParseBattleMaps(ReadShipped("maps.json"), "maps.json", error);
    ASSERT_TRUE(maps) << error;
    ASSERT_GE(maps->maps.size(), 3u);
    for (const BattleMapDescription& m : maps->maps) {
        EXPECT_GE(m.spawnPoints.size(), 5u) << m.name;
        EXPECT_GE(m.enemyOrder.size(), 5u) << m.name;
    }
    // The first fight's map: slot 21 is open to the player.
    const BattleMapDescription& first = maps->maps[0];
    // Stops the test if the map is too small, because the next line reads index 21, which needs 22
    // slots.
    ASSERT_GE(first.slots.size(), 22u);
    EXPECT_LT(static_cast<int>(first.slots[21]), 2);

    // One count per map, in the maps' order, so that a level's map number indexes straight into
    // this list.
    std::vector<int> enemySlots;
    for (const auto& m : maps->maps) enemySlots.push_back(static_cast<int>(m.enemyOrder.size()));
    auto lineUps = ParseLineUps(ReadShipped("lineups.json"), "lineups.json", enemySlots, error);
    ASSERT_TRUE(lineUps) << error;
    EXPECT_GE(lineUps->levels.size(), 5u);
    EXPECT_EQ(lineUps->levels[0].map, 0);
    EXPECT_GT(lineUps->firstTotalPower, 0);

    // Each enemy kind in a shipped level must have a colour pattern.
    auto colors = ParseEnemyColorPatterns(ReadShipped("enemies.json"), "enemies.json", error);
    ASSERT_TRUE(colors) << error;
    for (const auto& level : lineUps->levels)
        for (const auto& e : level.enemies) EXPECT_TRUE(colors->count(e.kind)) << e.kind;
}

// Each map case spoils one thing and keeps the rest sound, so the message can only be about that.
// "EEE.." for example has 3 enemy slots where 5 are needed, but still has its 5 spawn points. Rows
// are counted from zero: the X in the second row is reported as layout[1].
TEST(BattleContentReaderTest, AWrongFileIsRefusedNamingTheFieldAndTheFix) {
    const struct {
        const char* name;
        // Owns its text, because MapText returns a temporary that a plain pointer would outlive.
        std::string text;
        const char* expected;
    } cases[] = {
        {"unknown slot mark", MapText(R"("EEEEE", "PPXPP")", 5), "layout[1]: holds 'X'"},
        {"too few spawn points", MapText(R"("EEEEE", "PPPPP")", 3), "give at least 5"},
        {"too few enemy slots", MapText(R"("EEE..", "PPPPP")", 5), "a generated line-up needs 5"},
        {"no maps", R"({"placementCamera": {"position": [0, 0, 0], "rotation": [0, 0, 0]},
                       "maps": []})",
         "at least one map"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by the one before can't satisfy the checks.
        std::string error;
        EXPECT_FALSE(ParseBattleMaps(c.text, "maps.json", error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("maps.json"), std::string::npos) << c.name;
    }
    std::string error;
    const std::string tooMany = R"({"loop": {"firstTotalPower": 10, "powerIncrease": 1,
        "firstTotalPrize": 10, "prizeIncrease": 1},
        "levels": [{"map": 0, "enemies": [{"kind": "A", "power": 1, "prize": 1},
                                          {"kind": "B", "power": 1, "prize": 1}]}]})";
    // The {1} says that map 0 has a single enemy slot, and the level puts two enemies on it.
    EXPECT_FALSE(ParseLineUps(tooMany, "lineups.json", {1}, error));
    EXPECT_NE(error.find("more enemies than map 0 has enemy slots"), std::string::npos) << error;
    // Only map 0 exists here, as one slot count is passed, so map 3 is out of range. The loop is
    // empty too, yet the message has to name the level's map.
    EXPECT_FALSE(ParseLineUps(R"({"loop": {}, "levels": [{"map": 3, "enemies": []}]})",
                              "lineups.json", {5}, error));
    EXPECT_NE(error.find("levels[0].map"), std::string::npos) << error;
}

// Loop totals that the highest level would take past what a fight can score are refused; the
// bound is on the total at that level, not on each field alone.
TEST(BattleContentReaderTest, LoopTotalsAreBoundAtTheHighestLevel) {
    const struct {
        const char* name;
        const char* loop;
        const char* enemy;
        const char* expected;  // empty: read
    } cases[] = {
        {"shipped values", R"("firstTotalPower": 34, "powerIncrease": 1,
                              "firstTotalPrize": 120, "prizeIncrease": 6)",
         R"({"kind": "A", "power": 5, "prize": 40})", ""},
        {"at the bound", R"("firstTotalPower": 2, "powerIncrease": 99,
                            "firstTotalPrize": 0, "prizeIncrease": 99)",
         R"({"kind": "A", "power": 1000000, "prize": 1000000})", ""},
        {"power past it", R"("firstTotalPower": 34, "powerIncrease": 2000,
                             "firstTotalPrize": 120, "prizeIncrease": 6)",
         R"({"kind": "A", "power": 5, "prize": 40})", "loop.powerIncrease: gives level 100000"},
        {"prize past it", R"("firstTotalPower": 34, "powerIncrease": 1,
                             "firstTotalPrize": 9999000, "prizeIncrease": 1)",
         R"({"kind": "A", "power": 5, "prize": 40})", "loop.prizeIncrease: gives level 100000"},
        {"an increase near the int limit", R"("firstTotalPower": 1, "powerIncrease": 2147483647,
                                              "firstTotalPrize": 0, "prizeIncrease": 0)",
         R"({"kind": "A", "power": 5, "prize": 40})", "loop.powerIncrease"},
        {"a hand-made power near the int limit", R"("firstTotalPower": 34, "powerIncrease": 1,
                                                    "firstTotalPrize": 120, "prizeIncrease": 6)",
         R"({"kind": "A", "power": 2147483647, "prize": 40})", "levels[0].enemies[0].power"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wraps the case's loop fields and its one enemy into a whole file. The level uses map 0,
        // which is given 5 slots below, so neither the map number nor the enemy count can be the
        // cause of a refusal.
        const std::string text = std::string(R"({"loop": {)") + c.loop +
                                 R"(}, "levels": [{"map": 0, "enemies": [)" + c.enemy + "]}]}";
        std::string error;
        const auto read = ParseLineUps(text, "lineups.json", {5}, error);
        // An empty expectation marks a file that must be read; there is no message to look for, so
        // the refusal checks are skipped.
        if (*c.expected == '\0') {
            EXPECT_TRUE(read) << error;
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("lineups.json"), std::string::npos) << error;
    }
}

}  // namespace
