// The rank rules: steps per level and rank, the lower bound, the made-up scores around the
// player, the names list and the case of the player's name.

#include <gtest/gtest.h>

#include <set>

#include "Game/Meta/WorldWideRank.h"
#include "Platform/Engine/Random.h"

namespace {

namespace R = WorldWideRank;

// The step depends on the level for levels 0 to 2, whose steps are fixed, and on the current rank
// at level 3. There the two draws meet at 7500: rank 7501 still moves in steps of 1500 to 1999,
// while rank 7500 moves by 30 to 49.
TEST(WorldWideRankTest, StepsFollowTheLevelThenTheRankAndReachTheirUpperEnds) {
    ff::Random::InitState(3);
    EXPECT_EQ(R::RankStep(0, 103548), 20000);
    EXPECT_EQ(R::RankStep(1, 83548), 10000);
    EXPECT_EQ(R::RankStep(2, 73548), 5000);
    std::set<int> far, near, rows;
    // The seed is fixed, so the draws repeat from run to run. 4000 draws over the 500 values of
    // the far range are enough to meet both ends, which is what the checks of the first and last
    // set elements need.
    for (int i = 0; i < 4000; ++i) {
        far.insert(R::RankStep(3, 7501));
        near.insert(R::RankStep(3, 7500));
        rows.insert(R::IndexChange(true));
        rows.insert(R::IndexChange(false));
    }
    EXPECT_EQ(*far.begin(), 1500);
    EXPECT_EQ(*far.rbegin(), 1999);
    EXPECT_EQ(*near.begin(), 30);
    EXPECT_EQ(*near.rbegin(), 49);
    EXPECT_EQ(rows, (std::set<int>{-79, -78, -77, -76, -75, 75, 76, 77, 78, 79}));
}

TEST(WorldWideRankTest, TheRankNeverLeavesTheTopOfTheBoard) {
    EXPECT_EQ(R::MovedRank(103548, 20000, true), 83548);
    EXPECT_EQ(R::MovedRank(83548, 20000, false), 103548);
    // The step is larger than the rank, 40 - 49 = -9, and the result is held at 1. The low end is
    // held the same way: 1999998000 + 5000 would pass 2000000000.
    EXPECT_EQ(R::MovedRank(40, 49, true), 1);
    EXPECT_EQ(R::MovedRank(1, 30, true), 1);
    EXPECT_EQ(R::MovedRank(1999998000, 5000, false), 2000000000);  // the lowest the store holds
    EXPECT_EQ(R::ShownRank(-3), 1);
    EXPECT_EQ(R::ShownRank(0), 1);
}

// The board is consecutive ranks: the player's rows move up to the top only as far as the
// ranks above them exist, so no row needs a rank above #1.
TEST(WorldWideRankTest, ThePlayersRowsLeaveRoomForTheRanksAboveThem) {
    struct Case {
        const char* name;
        bool rising;
        int oldRank, indexChange, newRank;
        int spawn, target;
    };
    // A rising player starts at row 90 and a falling one at row 5, but no further down than
    // oldRank - 1: rank 60 starts at row 59. The target is the start minus the index change, held
    // between 0 and newRank - 1. So 90 - 77 = 13, 59 - 77 ends at 0, and 90 - 75 = 15 is cut to 4
    // for rank 5.
    const Case cases[] = {
        {"far down the board", true, 103548, 77, 83548, 90, 13},
        {"falling", false, 83548, -77, 103548, 5, 82},
        {"rising to the top", true, 60, 77, 12, 59, 0},
        {"rising to #5", true, 2000, 75, 5, 90, 4},
        {"at the top already", true, 1, 79, 1, 0, 0},
        {"falling from the top", false, 1, -76, 31, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int spawn = R::SpawnIndex(c.rising, c.oldRank);
        const int target = R::TargetIndex(spawn, c.indexChange, c.newRank);
        EXPECT_EQ(spawn, c.spawn);
        EXPECT_EQ(target, c.target);
        // Row 0 carries the player's rank minus the player's row, so 60 at row 59 puts #1 on top.
        // A row larger than rank - 1 would give row 0 a rank below 1.
        EXPECT_GE(R::RankAtPlace(c.oldRank, spawn, 0), 1);
        EXPECT_EQ(R::RankAtPlace(c.newRank, target, 0), c.newRank - target);
        EXPECT_GE(R::RankAtPlace(c.newRank, target, 0), 1);
    }
}

struct ScoreCase {
    const char* name;
    float oldPoint, newPoint;
    int spawn, target;
};

TEST(WorldWideRankTest, MadeUpScoresFallDownTheBoardAroundThePlayer) {
    const ScoreCase cases[] = {
        {"first win of 900", 0, 900, 90, 13},
        {"small win", 5000, 5001, 90, 11},
        {"a score of 0 sinks the player", 700, 700, 5, 84},
        {"a loss of points", 700, 650, 5, 80},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> scores = R::FakeScores(c.oldPoint, c.newPoint, c.spawn, c.target);
        // The list holds the 99 other rows without the player, so inserting at the target makes
        // 100 rows and moves the scores after it one index down.
        ASSERT_EQ(scores.size(), 99u);
        // Board order: the player's row at `target` with its new score.
        scores.insert(scores.begin() + c.target, c.newPoint);
        for (size_t i = 1; i < scores.size(); ++i)
            EXPECT_GE(scores[i - 1], scores[i]) << "row " << i;
        for (int i = 0; i < c.target; ++i) EXPECT_GT(scores[i], c.newPoint) << "row " << i;
        // Next to the player the scores are tight: 900 at row 13 has 901 and 902 above it, 898 in
        // the row below and 896 two rows further down.
        EXPECT_EQ(scores[c.target - 1], c.newPoint + 1);
        EXPECT_EQ(scores[c.target - 2], c.newPoint + 2);
        EXPECT_EQ(scores[c.target + 1], c.newPoint - 2);
        EXPECT_EQ(scores[c.target + 3], c.newPoint - 4);
        for (float s : scores) EXPECT_GE(s, 0.0f);
    }
}

TEST(WorldWideRankTest, NamesDropEmptyLinesAndSpaces) {
    // Spaces and the carriage return are trimmed from the ends of a line, while the space inside
    // "Bo b" stays.
    EXPECT_EQ(R::SplitNames("Ann\r\n\n  Bo b \n\nCy"),
              (std::vector<std::string>{"Ann", "Bo b", "Cy"}));
    EXPECT_TRUE(R::SplitNames("\n \n").empty());
}

TEST(WorldWideRankTest, PlayerNamesTurnToCapitalsInEveryScriptAndAreCutByLetters) {
    EXPECT_EQ(R::ToUpperUtf8("zoë łódź"), "ZOË ŁÓDŹ");
    // The dotless ı becomes a plain I. In the Greek line both forms of the small sigma become the
    // same capital.
    EXPECT_EQ(R::ToUpperUtf8("ığdır şık"), "IĞDIR ŞIK");
    EXPECT_EQ(R::ToUpperUtf8("αθηνα σας"), "ΑΘΗΝΑ ΣΑΣ");
    EXPECT_EQ(R::ToUpperUtf8("ёжик"), "ЁЖИК");
    EXPECT_EQ(R::ToUpperUtf8("a1!\xff"), "A1!\xff");  // a broken byte passes through
    // Each Ł takes two bytes, so a cut by bytes would leave one letter here instead of two.
    EXPECT_EQ(R::CutUtf8("ŁŁŁŁ", 2), "ŁŁ");
    EXPECT_EQ(R::CutUtf8("abc", 10), "abc");
}

}  // namespace
