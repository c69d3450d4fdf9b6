#pragma once
// `figforge --autoplay [--levels N]`: plays the game level after level through scripted
// touches alone, the way a finger would: crafts a figure when the gold covers a package,
// fights, passes the end screen and the rank view, repairs fallen figures it can afford.

#include <cstdint>
#include <functional>
#include <string>

#include "App/Scene/Hand.h"

namespace ff {
class Engine;
}

namespace ff::app {

struct AutoplayRun {
    int levels = -1;  // levels to play, counted as plays (a lost level played again counts
                      // twice); -1: until the bot gets stuck
    // One line per play: "autoplay: level <n> <win|loss> gold <g> rank <r> play <p>", <n> the
    // level played as the screen counts it, <p> the plays counted so far.
    std::function<void(const std::string&)> line;
    // Called as each screen worth a picture is up (play from 1): "start", "opening",
    // "merging", "painting", "posing", "fight", "battle", "win", "loss", "rank", "inventory".
    std::function<void(int play, const std::string& moment)> moment = nullptr;
    TouchStyle style = TouchStyle::Exact;  // --human: touches as people make them
    uint64_t seed = 1;                     // the human hand's draws
};

// Empty when every level was played; else why the bot could not go on: the level and play,
// the step and the screen the game showed (an ad that stayed up, by name), or the first line
// logged at error level.
std::string RunAutoplay(Engine& engine, const AutoplayRun& run);

}  // namespace ff::app
