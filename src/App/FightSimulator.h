#pragma once
// `figforge --simulate-fights N`: plays N fights per level over the first 30 levels with the
// real fight logic headless, placing and aiming through the touch input, and writes one CSV
// row per level (and an SVG plot of win rate and prize beside it). The player's line-up at
// level L (from 0) is the typical one: min(L + 1, 5) figures, bought as Archer, Knight, Wizard,
// Robot, Dragon, each at its kind's base power or one more.
//
// Worker processes share the levels (the engine is one per process); each fight draws from
// a random source seeded by (seed, level, fight), so the CSV is the same for any --jobs.

#include <cstdint>
#include <string>

namespace ff::app {

struct FightSimulation {
    int fightsPerLevel = 0;
    uint64_t seed = 0;
    std::string csvPath;
    int jobs = 1;  // worker processes, 1 or more
    int levels = 30;
};

// 0 when the CSV and the plot were written; else 1, with the reason on standard error.
// Shows a progress bar on standard error while it runs.
int RunFightSimulation(const FightSimulation& simulation);

}  // namespace ff::app
