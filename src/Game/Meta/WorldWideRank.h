#pragma once
// The rank rules of the world rank view, apart from its animation: the rank step of a won
// fight, the rows' made-up scores and the name shown on the player's row.

#include <string>
#include <string_view>
#include <vector>

namespace WorldWideRank {

inline constexpr int kRowCount = 100;
inline constexpr int kRisingSpawnIndex = 90;
inline constexpr int kFallingSpawnIndex = 5;
inline constexpr int kLowestRank = 1;
inline constexpr int kNameLimit = 16;  // code points; longer names would leave the row

// What a won level does to the board. It is saved with the win, in the win's transaction, so
// that a kill before the view keeps it; the view only shows it.
struct WinBooking {
    int oldRank = 0;
    int newRank = 0;
    int oldScoreTotal = 0;
    int fightScore = 0;  // the won fight's score, added to the total
};
// Moves the stored rank by the step of the won level `level` (the level just played) and adds
// the last fight's score to the stored total.
WinBooking BookWin(int level);

// How far the stored rank moves after a fight of level `level` (the level just played) from
// rank `rank`; draws from the seeded random source.
int RankStep(int level, int rank);
// How many rows the player's row moves (75 to 79), signed like the fight's score.
int IndexChange(bool isIncreasing);
// The rank after moving by `step`; never below the top of the board nor above the lowest rank
// the store holds.
int MovedRank(int rank, int step, bool isIncreasing);
int ShownRank(int rank);  // 1 or more

// The board is 100 consecutive ranks, the row at place p showing the player's rank - the
// player's place + p. The player's rows are kept within what the ranks allow, so that no row
// above the player would need a rank above #1: the starting row from the old rank, the final
// row (the starting row less `indexChange`) from the new one.
int SpawnIndex(bool isIncreasing, int oldRank);
int TargetIndex(int spawnIndex, int indexChange, int newRank);
int RankAtPlace(int playerRank, int playerPlace, int place);

// The made-up scores of the rows in spawn order, the player's row left out; `target` is the
// player's final row and `spawn` the starting one. Rows above the final place fall steadily
// to just above the new score, rows between the two places lie between the old and the new
// score, rows below fall from below both.
std::vector<float> FakeScores(float oldPoint, float newPoint, int spawn, int target);

// The names of "FakeUsernames": one a line, empty lines and surrounding spaces dropped.
std::vector<std::string> SplitNames(std::string_view text);

// Upper case for Latin, Greek and Cyrillic letters; other code points stay.
std::string ToUpperUtf8(std::string_view text);
// The first `limit` code points.
std::string CutUtf8(std::string_view text, int limit);

}  // namespace WorldWideRank
