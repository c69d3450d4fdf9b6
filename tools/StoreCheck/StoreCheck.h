#pragma once
// ffcheckstore's checks: is a data folder's player data in a state the game may be found in,
// at any moment, after a crash or a kill?
//
//  - every figure of the inventory text has its power and a readable colour record, occurs
//    once, and has a serial the counter has already handed out;
//  - no per-figure key (power, dead mark, colour record) lies without its figure;
//  - the currency is never negative;
//  - the world rank is on the board (#1 or below);
//  - compared with an earlier check of the same folder: level and play count never went back
//    and no figure of the inventory was lost; the currency rose only beside a counted play; the
//    rank and the score total moved only with a won level, and one won level moved the rank the
//    way its score points (up the board for a score above 0, down otherwise; a rank at the top
//    or the bottom of the board may stay). A game stopped in the tutorial's first level, before
//    its first saved step, starts the tutorial and the player data afresh: figures bought in it
//    may go then (a won level or a counted play still may not).
//
// The level is the stored one, the levels won: the screen shows the level after it (stored
// level + 1). The play count counts every level end, won or lost.
//
// Checking never changes the folder: the store is read from a copy of its files, opened by
// the game's own store code, so that what is checked is exactly what the next start reads
// (an unfinished transaction rolled back, committed ones replayed from the log).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Game/Flow/DataManager.h"
#include "Platform/Storage/Settings.h"

namespace ff::tools {

// What later checks compare with.
struct StoreFigures {
    int level = 0;      // levels won, as stored; the screen shows level + 1
    int playCount = 0;  // level ends, won or lost
    int currency = 0;
    int tutorialStep = 0;   // the saved tutorial step; 0 while the first level's is not done
    std::string inventory;  // the inventory text, "A_1#B_2#"
    int rank = DataManager::DefaultWorldWideRank;  // the world rank
    int scoreTotal = 0;                            // the battle score of every won fight
};

struct StoreReport {
    std::vector<std::string> faults;  // one message per fault; empty when consistent
    StoreFigures figures;             // as found, also when there are faults
    size_t figureCount = 0;           // figures in the inventory text
    // How the file holds its values (the table and the change log not folded in yet); empty
    // when there is no file or it cannot be read.
    std::string storeFile = {};
};

// Checks an open store. `previous` is the figures of the last consistent check, if any.
StoreReport CheckStore(ISettingsBackend& store, const std::optional<StoreFigures>& previous);

// Checks the store of the data folder `dataDir` (a folder the game never made its store in, or
// that does not exist yet, holds an empty store). A store that cannot be read is one fault that
// says why.
StoreReport CheckDataFolder(const std::string& dataDir,
                            const std::optional<StoreFigures>& previous);

// The figures as a few text lines and back; nothing, with `error` set, for any other text.
std::string FormatFigures(const StoreFigures& figures);
std::optional<StoreFigures> ParseFigures(const std::string& text, std::string& error);

}  // namespace ff::tools
