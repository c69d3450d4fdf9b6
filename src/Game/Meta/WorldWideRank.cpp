/*
 * Computes the invented world ranking shown after a win. BookWin moves the stored rank and score
 * total and returns the values before and after; the index functions choose the rows where the
 * player starts and ends, and FakeScores fills the rows around them. A smaller rank number is
 * better, so rising means subtracting. The text helpers prepare names as UTF-8 without splitting a
 * character.
 */
#include "Game/Meta/WorldWideRank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Game/Flow/DataManager.h"
#include "Platform/Engine/Random.h"

namespace WorldWideRank {
namespace {

constexpr int kFarRankLimit = 7500;  // above it the rank moves in big steps

// Inclusive ranges: Random::Range takes an exclusive upper end.
int Between(int low, int high) {
    return ff::Random::Range(low, high + 1);
}

}  // namespace

int RankStep(int level, int rank) {
    switch (level) {
        case 0:
            return 20000;
        case 1:
            return 10000;
        case 2:
            return 5000;
        default:
            // From rank 9000 a big step leads to 7001 to 7500, which is no longer above the limit,
            // so the next step is a small one.
            return rank > kFarRankLimit ? Between(1500, 1999) : Between(30, 49);
    }
}

// The result is subtracted from the spawn index in TargetIndex, so a positive change moves the
// player up the list.
int IndexChange(bool isIncreasing) {
    const int rows = Between(75, 79);
    return isIncreasing ? rows : -rows;
}

// The old values are read before anything is written, as the result needs both. Each call books
// the fight again, so call it once per win.
WinBooking BookWin(int level) {
    WinBooking booking;
    booking.oldRank = DataManager::WorldWideRank();
    booking.oldScoreTotal = DataManager::BattleScoreTotal();
    booking.fightScore = DataManager::BattleScoreOfLastFight();
    // A fight score of 0 counts as falling, so the rank number grows.
    const bool isIncreasing = booking.fightScore > 0;
    booking.newRank = MovedRank(booking.oldRank, RankStep(level, booking.oldRank), isIncreasing);
    DataManager::SetWorldWideRank(booking.newRank);
    DataManager::SetBattleScoreTotal(
        DataManager::ClampedSum(booking.oldScoreTotal, booking.fightScore,
                                -DataManager::MostScoreTotal, DataManager::MostScoreTotal));
    return booking;
}

// Rank 12000 with step 10000 becomes 2000 when rising and 22000 when falling, within the bounds.
// The step is widened to 64 bits before its sign is turned.
int MovedRank(int rank, int step, bool isIncreasing) {
    return DataManager::ClampedSum(rank, isIncreasing ? -int64_t{step} : int64_t{step}, kLowestRank,
                                   DataManager::MostRank);
}

int ShownRank(int rank) {
    return std::max(rank, kLowestRank);
}

int SpawnIndex(bool isIncreasing, int oldRank) {
    const int wanted = isIncreasing ? kRisingSpawnIndex : kFallingSpawnIndex;
    // A rank three past kLowestRank has only three better ranks, so at most three rows may stand
    // above the player.
    return std::clamp(oldRank - kLowestRank, 0, wanted);
}

int TargetIndex(int spawnIndex, int indexChange, int newRank) {
    const int wanted = std::clamp(spawnIndex - indexChange, 0, kRowCount - 1);
    // The new rank limits the rows above in the same way as in SpawnIndex.
    return std::min(wanted, std::max(newRank - kLowestRank, 0));
}

int RankAtPlace(int playerRank, int playerPlace, int place) {
    // For a player ranked 500 at place 4, place 2 shows 498.
    return DataManager::ClampedSum(playerRank, int64_t{place} - playerPlace, kLowestRank,
                                   INT32_MAX);
}

std::vector<float> FakeScores(float oldPoint, float newPoint, int spawn, int target) {
    const float gain = std::fabs(newPoint - oldPoint);
    // Above the final place the rows step down evenly to just above the new score, so no
    // row above the player shows less than the player.
    const float aboveStep = target > 0 ? std::max(1.0f, std::floor((gain + 10) / target)) : 1;
    float between = newPoint;
    float below = std::min(oldPoint, newPoint);
    std::vector<float> scores;
    scores.reserve(kRowCount - 1);
    for (int index = 0; index < kRowCount; ++index) {
        // The player's own row gets no entry, so entries after it sit one position lower than
        // their row index.
        if (index == spawn) continue;
        if (index < target) {
            // Going from 100 to 130 with target 3, the step is floor(40 / 3) = 13 and the rows
            // start as 169, 156 and 143.
            scores.push_back(newPoint + static_cast<float>(target - index) * aboveStep);
        } else if (index < spawn) {
            // Passed rows fall by one until that would go under the old score, then repeat: 129,
            // 128 and so on to 100, then 100 again.
            float v = between - 1;
            if (v < oldPoint) v = std::min(oldPoint + 1, between);
            between = v;
            scores.push_back(v);
        } else {
            below = std::max(0.0f, below - 1);
            scores.push_back(below);
        }
    }
    // The close neighbours of the final place: +2, +1 above, -2, -3, -4 below; no -1.
    const int n = static_cast<int>(scores.size());
    const float offsets[] = {2, 1, -2, -3, -4};
    // Without the player in the list, entry target - 1 is directly above the final place and entry
    // target directly below. In the example the top rows become 169, 132, 131, followed by 128,
    // 127, 126.
    const int positions[] = {target - 2, target - 1, target, target + 1, target + 2};
    for (int i = 0; i < 5; ++i)
        if (positions[i] >= 0 && positions[i] < n) scores[positions[i]] = newPoint + offsets[i];
    // A small gain leaves passed rows above the close neighbours; they keep falling instead.
    for (int i = std::max(target + 3, 1); i < n; ++i)
        scores[i] = std::min(scores[i], std::max(0.0f, scores[i - 1] - 1));
    return scores;
}

std::vector<std::string> SplitNames(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    // After a final newline start equals the size and gives one empty line, which is dropped; end
    // + 1 then passes the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Also removes the carriage return of Windows line ends.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty()) names.emplace_back(line);
        start = end + 1;
    }
    return names;
}

namespace {

// Larger than anything four bytes can decode to, so it cannot be mistaken for a character.
constexpr char32_t kBroken = 0xFFFFFFFF;

// Decodes one code point at `i`; a broken byte gives kBroken and moves one byte on.
char32_t Decode(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // Rejects a continuation byte without a lead, and a lead whose sequence would run past the end
    // of the text.
    if (b >= 0x80 && (extra == 0 || i + static_cast<size_t>(extra) >= s.size())) {
        ++i;
        return kBroken;
    }
    // The mask keeps the lead byte's payload: 0xC3 gives 3, and with 0xA9 following the result is
    // 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead is given up, so the byte that broke the sequence is decoded afresh
            // next.
            ++i;
            return kBroken;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;  // Latin-1
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return U'I';  // dotless i
    // Latin Extended-A: pairs, upper case first, with two runs that start on an odd point.
    if (c >= 0x100 && c <= 0x17F && c != 0x138 && c != 0x149) {
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In the odd run 0x13A is lower case and becomes 0x139; elsewhere 0x101 becomes 0x100.
        const bool isLower = oddRun ? (c % 2 == 0) : (c % 2 == 1);
        return isLower ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
    if (c == 0x3C2) return 0x3A3;                               // final sigma
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

}  // namespace

std::string ToUpperUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Decode moves i, so the byte's place is kept for copying it unchanged.
        const size_t at = i;
        const char32_t cp = Decode(text, i);
        if (cp == kBroken)
            out += text[at];  // kept as it came
        else
            Encode(Upper(cp), out);
    }
    return out;
}

// The limit counts code points, not bytes, and a broken byte counts as one. A limit of 0 or less
// gives an empty string.
std::string CutUtf8(std::string_view text, int limit) {
    size_t i = 0;
    for (int n = 0; n < limit && i < text.size(); ++n) Decode(text, i);
    return std::string(text.substr(0, i));
}

}  // namespace WorldWideRank
