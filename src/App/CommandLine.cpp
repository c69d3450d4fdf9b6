/*
 * Turns the argument list into either a filled Options or one error message for the user, and
 * holds the help text. The loop reads the arguments from left to right and checks each value by
 * itself; the tests after it check flags against one another, so flags may come in any order. The
 * first problem found ends the parse. File, folder, scene and locale values are passed on as
 * typed, without a look at whether they exist.
 */
#include "App/CommandLine.h"

#include <charconv>

namespace ff::app {
namespace {

// Accepts plain decimal text that from_chars reads to its last character. Leading spaces, a plus
// sign, a number too big for T, and a minus sign for an unsigned T are refused.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The ptr test catches trailing characters: "30x" parses as 30 but stops at the x, so it is
    // refused. By then out already holds 30, so callers must go by the return value.
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// Kept in step by hand with the chain of flags in ParseCommandLine and with the defaults in
// Options; a new flag needs an entry in each place.
std::string UsageText() {
    return "usage: figforge [options]\n"
           "  --headless          run without a window (the default when there is no display)\n"
           "  --frames N          stop after N frames\n"
           "  --seed S            seed of the random source (repeatable runs)\n"
           "  --data-dir DIR      keep settings, logs and saved files under DIR\n"
           "  --scene NAME        start in another scene (showcase, gallery, promo, empty)\n"
           "  --promo-server URL  the house-ad server (promo scene: default one in-process)\n"
           "  --record FILE       write this run's touch input to FILE\n"
           "  --replay FILE       play the touch input of FILE back\n"
           "  --screenshot FILE   write a PNG of the last frame (with --frames); with --autoplay\n"
           "                      in a window: a strip of the first level and FILE-<screen>.png\n"
           "  --locale CODE       play as a device set to this language (ru, de-DE, pt_BR)\n"
           "  --simulate-fights N play N fights per level over levels 1-30 headless, then exit\n"
           "  --out FILE          the simulation's CSV (a plot FILE.svg is written beside it)\n"
           "  --jobs J            worker processes for the simulation (default 1)\n"
           "  --autoplay          a bot plays the game through touches, one line per play\n"
           "  --levels N          with --autoplay: stop after N plays (a lost level played\n"
           "                      again counts once more)\n"
           "  --human             with --autoplay: touch as people do (drawn points, human\n"
           "                      speeds, uneven frames)\n"
           "  --fps N             step headless runs (and the bot) at N frames a second\n"
           "                      (default 60)\n"
           "  --report DIR        write the analytics page of the data folder DIR into it, then "
           "exit\n"
           "  --help              show this text\n";
}

// args must not include the program name, which would be refused as an unknown option. A flag
// given twice keeps its later value. --help does not stop the parse, so a bad flag after it still
// gives an error.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the argument after the flag and moves i onto it, so the loop does not read it as a
        // flag. An argument starting with "--" is left alone: "--out --jobs 2" reports a missing
        // file instead of writing to one called "--jobs". A single dash passes, so "-5" gets as
        // far as the number checks.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--simulate-fights") {
            // The tests run in this order on purpose: the number is looked at only once it has
            // been read. Refusing 0 keeps the default 0 free to mean that no simulation was asked
            // for.
            if (!value(text) || !ParseNumber(text, o.simulateFights) || o.simulateFights < 1)
                return {{}, "--simulate-fights needs a number of fights per level, 1 or more"};
        } else if (flag == "--report") {
            if (!value(o.reportDir)) return {{}, "--report needs a data folder"};
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--human") {
            o.human = true;
        } else if (flag == "--fps") {
            if (!value(text) || !ParseNumber(text, o.fps) || o.fps < 10 || o.fps > 1000)
                return {{}, "--fps needs a number of frames a second from 10 to 1000"};
        } else if (flag == "--levels") {
            // With 1 as the least value, the default of -1 still means that the flag was absent,
            // which the check on --autoplay below relies on.
            if (!value(text) || !ParseNumber(text, o.levels) || o.levels < 1)
                return {{}, "--levels needs a number of levels, 1 or more"};
        } else if (flag == "--out") {
            if (!value(o.outPath)) return {{}, "--out needs a file"};
        } else if (flag == "--jobs") {
            if (!value(text) || !ParseNumber(text, o.jobs) || o.jobs < 1)
                return {{}, "--jobs needs a number of worker processes, 1 or more"};
        } else if (flag == "--frames") {
            if (!value(text) || !ParseNumber(text, o.frames) || o.frames < 0)
                return {{}, "--frames needs a whole number of frames, 0 or more"};
        } else if (flag == "--seed") {
            // Read into a plain integer first, because o.seed is optional. It stays empty without
            // the flag, so seed 0 and no seed remain different.
            uint64_t seed = 0;
            if (!value(text) || !ParseNumber(text, seed))
                return {{}, "--seed needs a whole number"};
            o.seed = seed;
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return {{}, "--data-dir needs a folder"};
        } else if (flag == "--scene") {
            if (!value(o.scene)) return {{}, "--scene needs a scene name"};
        } else if (flag == "--record") {
            if (!value(o.recordPath)) return {{}, "--record needs a file"};
        } else if (flag == "--replay") {
            if (!value(o.replayPath)) return {{}, "--replay needs a file"};
        } else if (flag == "--locale") {
            if (!value(o.locale)) return {{}, "--locale needs a language code such as de or ru-RU"};
        } else if (flag == "--promo-server") {
            if (!value(o.promoServer)) return {{}, "--promo-server needs an address"};
        } else if (flag == "--screenshot") {
            if (!value(o.screenshotPath)) return {{}, "--screenshot needs a file"};
        } else {
            return {{}, "unknown option '" + flag + "'"};
        }
    }
    // Below 1 covers both an absent --frames (-1) and --frames 0, neither of which has a last
    // frame to capture. Autoplay is exempt because it takes its pictures during play.
    if (!o.screenshotPath.empty() && o.frames < 1 && !o.autoplay)
        return {{}, "--screenshot needs --frames N (N of 1 or more): the frame to capture"};
    if (o.simulateFights > 0 && o.outPath.empty())
        return {{}, "--simulate-fights needs --out FILE.csv"};
    if (o.levels > 0 && !o.autoplay) return {{}, "--levels needs --autoplay"};
    if (o.human && !o.autoplay) return {{}, "--human needs --autoplay"};
    // Both would supply the touches of the same run.
    if (o.autoplay && !o.replayPath.empty())
        return {{}, "--autoplay and --replay cannot be used together"};
    if (!o.recordPath.empty() && !o.replayPath.empty())
        return {{}, "--record and --replay cannot be used together"};
    // Success is the one return with options set, and its error is empty.
    return {o, {}};
}

}  // namespace ff::app
