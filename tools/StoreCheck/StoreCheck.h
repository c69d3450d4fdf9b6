#pragma once
// ffcheckstore's checks: is a data folder's player data in a state the game may be found in,
// at any moment, after a crash or a kill?
//
//  - every figure of the inventory text has its power and a readable colour record, occurs
//    once, and has a serial the counter has already handed out;
//  - no per-figure key (power, dead mark, colour record) lies without its figure;
//  - the currency is never negative;
//  - compared with an earlier check of the same folder: level and play count never went back
//    and no figure of the inventory was lost; the currency rose only beside a counted play. A game
//    stopped in the tutorial's first level, before its first saved step, starts the tutorial and
//    the player data afresh: figures bought in it may go then (a won level or a counted play still
//    may not).
//
// Checking never changes the folder: the store is read from a copy of its files, opened by
// the game's own store code, so that what is checked is exactly what the next start reads
// (an unfinished transaction rolled back, committed ones replayed from the log).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"

namespace ff::tools {

// What later checks compare with.
struct StoreFigures {
    int level = 0;
    int playCount = 0;
    int currency = 0;
    int tutorialStep = 0;   // the saved tutorial step; 0 while the first level's is not done
    std::string inventory;  // the inventory text, "A_1#B_2#"
};

struct StoreReport {
    std::vector<std::string> faults;  // one message per fault; empty when consistent
    StoreFigures figures;             // as found, also when there are faults
    size_t figureCount = 0;           // figures in the inventory text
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
