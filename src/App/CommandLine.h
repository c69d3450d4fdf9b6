#pragma once
// The flags of `figforge`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ff::app {

struct Options {
    bool headless = false;         // --headless, or no display
    int frames = -1;               // --frames N: stop after N frames (-1 = until quit)
    std::optional<uint64_t> seed;  // --seed S; a fresh one per run otherwise
    std::string dataDir;           // --data-dir DIR
    std::string scene;             // --scene NAME (empty = the game)
    std::string recordPath;        // --record FILE
    std::string replayPath;        // --replay FILE
    std::string screenshotPath;    // --screenshot FILE (the last frame of --frames)
    std::string locale;            // --locale CODE ("ru", "pt-BR"): the device language
    int simulateFights = 0;        // --simulate-fights N: N fights per level, then exit
    std::string outPath;           // --out FILE: the simulation's CSV
    int jobs = 1;                  // --jobs J: simulation worker processes
    bool autoplay = false;         // --autoplay: the bot plays the game through touches
    int levels = -1;               // --levels N: the bot stops after N levels
    bool human = false;            // --human: the bot touches as people do
    int fps = 60;                  // --fps N: frames a second of fixed (headless, bot) steps
    std::string promoServer;       // --promo-server URL: the house-ad server of --scene promo
    std::string reportDir;         // --report DIR: the analytics page of that data folder
    bool help = false;             // --help
};

struct ParseResult {
    std::optional<Options> options;  // empty on a bad command line
    std::string error;               // what was wrong, for the user
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace ff::app
