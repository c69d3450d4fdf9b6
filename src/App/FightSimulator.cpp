/*
 * Plays many headless fights per level in forked worker processes and sums them up in a CSV file
 * and an SVG plot. RunFightSimulation deals the levels out to the workers; each runs its own
 * engine and sends one text line per fight through its own pipe. The parent adds the lines up per
 * level while it draws a progress bar, and writes the files only after the workers have exited
 * with 0 and the expected number of fights has arrived. A fight's seed depends on the run's seed,
 * the level and the fight number, not on which worker plays it.
 */
#include "App/FightSimulator.h"

// Sections: one fight / a worker / the parent (progress, CSV, plot).

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "App/Program.h"
#include "App/Scene/FightAutoplay.h"
#include "App/Scene/FigureBuilder.h"
#include "App/Scene/GameScene.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Game/Meta/CurrencyManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace ff::app {
namespace {

constexpr float kMostFightSeconds = 600.0f;  // game time; a fight still running is a loss
// The kinds a player typically buys, in that order; their base powers come from the shipped
// kinds, so the curve follows the content.
constexpr const char* kLineUp[] = {"Archer", "Knight", "Wizard", "Robot", "Dragon"};

// The defaults are also the result of a fight that never finished: a loss with no prize, time or
// tours.
struct FightResult {
    bool won = false;
    int prize = 0;
    float seconds = 0;
    int tours = 0;
};

// Holds sums while lines arrive; the writers divide by fights, the number of lines counted for the
// level.
struct LevelResult {
    int level = 0;
    int fights = 0;
    int wins = 0;
    double prize = 0, seconds = 0, tours = 0;  // sums
};

// The level fills the upper 32 bits and the fight the lower ones: with seed 0, level 2 and fight 3
// start as 0x200000003. The mixing steps can be undone, so within one run two different fights
// cannot end up with the same seed.
uint64_t FightSeed(uint64_t seed, int level, int fight) {
    // SplitMix64 over the three numbers: neighbouring fights get unrelated sources.
    uint64_t x = seed ^ (static_cast<uint64_t>(level) << 32) ^ static_cast<uint64_t>(fight);
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// ---------------------------------------------------------------------------------------------
// One fight
// ---------------------------------------------------------------------------------------------

// Beyond any step list, so the tutorial counts as over.
constexpr int kTutorialOver = 1 << 20;

// An unknown kind gives 0, which would leave a figure with just its random extra power.
int ShippedBasePower(std::string_view kindID) {
    for (const auto& kind : ShippedFigureKinds().kinds)
        if (kind && kind->ID == kindID) return BasePowerOf(*kind);
    return 0;
}

// Writes a saved game for the level, so it has to run before the scene loads. It wipes the
// settings first and must therefore run on the worker's in-memory backend, never on a player's
// real one. It also draws random numbers, so the source must be seeded beforehand.
void SetUpPlayer(int level) {
    Settings::DeleteAll();
    // One more figure per level up to the length of kLineUp: level 0 has the Archer, level 2 adds
    // Knight and Wizard, and level 4 onwards has all five. The cap also keeps the index into
    // kLineUp in range.
    const int count = std::min(level + 1, 5);
    std::string inventory;
    for (int i = 0; i < count; ++i) {
        const std::string kind = kLineUp[i];
        const std::string id = kind + "_" + std::to_string(i + 1);
        // Each id ends in "#", the last one included: level 1 gives "Archer_1#Knight_2#".
        inventory += id + "#";
        Settings::SetInt(id + PlayerPrefKeys::PowerSuffix,
                         ShippedBasePower(kind) + Random::Range(0, 2));
    }
    DataManager::SetPlayerFigureInventory(inventory);
    // The count is also the highest number used in the ids above.
    DataManager::SetCurrentFigureIDNo(count);
    DataManager::SetCurrentLevel(level);
    DataManager::SetIsRepairTutorialCompleted(true);
    // Past the tutorial: a stored step 0 would reset this player at the scene's start.
    DataManager::SetTutorialStepNo(kTutorialOver);
}

// The game clock is a float that keeps growing across one worker's fights, so the raw
// difference of two of its readings carries a rounding error that depends on how many fights
// that worker played before: the same fight would read differently with another `--jobs`.
// A headless fight lasts a whole number of fixed frames, so count those.
float WholeFrames(float seconds, float frameSeconds) {
    // Without a fixed frame length there is nothing to count in, so the time stays as it is.
    if (frameSeconds <= 0) return seconds;
    // With frames of 1/60 s, a reading of 2.003 s is 120.18 frames, which rounds to 120 and gives
    // 2 s.
    return static_cast<float>(std::lround(seconds / frameSeconds)) * frameSeconds;
}

// Seeds first, then writes the save, then loads the scene; another order would change the draws or
// load the scene with the previous fight's data.
FightResult PlayFight(Engine& engine, int level, uint64_t seed) {
    Random::InitState(seed);
    SetUpPlayer(level);
    SceneManager::LoadSceneNow(kGameSceneName);
    // The scene gets two frames to come up before its manager is looked up.
    engine.RunFrames(2);
    FightResult result;
    GamePlayManager* game = GamePlayManager::Instance();
    if (!game) return result;
    game->GoToFightScene(GamePhaseNo::Fight);
    const float start = Time::time();
    // This is game time, which moves on as frames run, so a slow machine does not shorten a fight.
    // Both branches at the end of the loop run frames, or the limit would never be reached.
    while (Time::time() - start < kMostFightSeconds) {
        FightGameplayManager* fight = FightGameplayManager::Instance();
        // The managers are looked up again on each pass, as frames have run in between. A negative
        // FightEndTime means the fight has not ended, and GameState must be off as well before the
        // result is read.
        if (fight && fight->FightEndTime >= 0 && !GamePlayManager::Instance()->GameState) {
            // The win is read from the enemy's side alone: no enemy figures left in the fight. A
            // missing enemy manager counts as a loss.
            result.won = fight->EnemySideFightManager &&
                         fight->EnemySideFightManager->EnemySideInGameFigures.empty();
            result.seconds = WholeFrames(fight->FightEndTime - fight->FightStartTime,
                                         engine.config().headlessDeltaTime);
            result.tours = fight->ToursPlayed;
            if (CurrencyManager* currency = CurrencyManager::Instance())
                result.prize = currency->InGameCurrency;
            break;
        }
        // Runs past the gesture's last frame before asking for another, so that two scripts do not
        // overlap.
        if (auto gesture = NextFightGesture()) {
            Input::PlayScript(*gesture);
            engine.RunFrames(gesture->LastFrame() + 2);
        } else {
            // With nothing to touch, one frame at a time keeps the wait for the next gesture
            // short.
            engine.RunFrames(1);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// A worker: plays its levels and reports each fight on `out` as one line.
// ---------------------------------------------------------------------------------------------

int RunWorker(const FightSimulation& s, int worker, int out) {
    // Keeps the workers' log lines out of the parent's progress bar, which shares standard error.
    // The start failure below is printed directly and still shows.
    Debug::SetStandardErrorEnabled(false);
    // Must come before the program starts and before SetUpPlayer, which deletes the settings in
    // use.
    Settings::UseBackend(MakeMemorySettings());
    ProgramOptions options;
    options.seed = s.seed;
    options.startFramework = false;
    std::string error;
    std::unique_ptr<Program> program = Program::Start(options, error);
    if (!program) {
        std::fprintf(stderr, "simulate-fights: %s\n", error.c_str());
        return 1;
    }
    // Deals levels out in turn: with 3 jobs, worker 1 plays levels 1, 4, 7 and so on. Neighbouring
    // levels thus go to different workers, and no level is played twice.
    for (int level = worker; level < s.levels; level += s.jobs)
        for (int i = 0; i < s.fightsPerLevel; ++i) {
            const FightResult r = PlayFight(program->engine(), level, FightSeed(s.seed, level, i));
            char line[128];
            // The order of the fields must match the one in which the parent reads them. The
            // newline marks the end of a record.
            const int n =
                std::snprintf(line, sizeof line, "%d %d %d %.4f %d\n", level, r.won ? 1 : 0,
                              r.prize, static_cast<double>(r.seconds), r.tours);
            // A short write would leave a broken record, so it ends the worker with a failure that
            // the parent sees in the exit status.
            if (write(out, line, static_cast<size_t>(n)) != n) return 1;
        }
    // The program goes while the in-memory settings are still in place, so anything it saves on
    // the way out stays in memory.
    program.reset();
    SceneManager::Reset();
    Settings::UseBackend(nullptr);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The parent
// ---------------------------------------------------------------------------------------------

void ShowProgress(int done, int total) {
    // The carriage return redraws the same line. The division rounds down: 25 of 60 fights fill 16
    // of the 40 marks. A total of 0 shows a full bar.
    constexpr int kWidth = 40;
    const int filled = total ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d fights", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), done, total);
    std::fflush(stderr);
}

void WriteCsv(std::ostream& out, const std::vector<LevelResult>& levels) {
    out << "level,fights,win_rate,mean_prize,mean_fight_seconds,mean_tours\n";
    char row[160];
    for (const LevelResult& l : levels) {
        // At least 1, so a level without fights gives zeros instead of a division by zero. With
        // 200 fights, 150 wins print as 0.7500.
        const double n = std::max(1, l.fights);
        // Levels count from 0 inside the game; players see them from 1.
        std::snprintf(row, sizeof row, "%d,%d,%.4f,%.2f,%.2f,%.2f\n", l.level + 1, l.fights,
                      l.wins / n, l.prize / n, l.seconds / n, l.tours / n);
        out << row;
    }
}

// Win rate (left axis, 0 to 1) and mean prize (right axis) over the levels.
void WriteSvg(std::ostream& out, const std::vector<LevelResult>& levels) {
    // The margins leave a plot area of 680 by 330 for the curves.
    constexpr double W = 800, H = 420, L = 60, R = 60, T = 40, B = 50;
    // Starting at 1 keeps the division by topPrize below valid when no level paid a prize.
    double topPrize = 1;
    for (const LevelResult& l : levels)
        topPrize = std::max(topPrize, l.prize / std::max(1, l.fights));
    // Spreads the levels evenly between the margins: three levels land at 60, 400 and 740. A
    // single level sits in the middle, as dividing by size minus 1 would divide by zero.
    const auto x = [&](int i) {
        return L + (W - L - R) * (levels.size() > 1 ? i / double(levels.size() - 1) : 0.5);
    };
    // SVG counts y downwards, so the value is flipped: 1 lands at 40, 0.5 at 205 and 0 at 370.
    const auto y = [&](double v) { return T + (H - T - B) * (1 - v); };
    out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H
        << "' font-family='sans-serif' font-size='12'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n"
        << "<text x='" << W / 2 << "' y='22' text-anchor='middle' font-size='15'>"
        << "Simulated fights per level: win rate and mean prize</text>\n";
    // The five grid lines serve both axes. With a top mean prize of 90 the right labels read 0,
    // 22, 45, 67 and 90, cut to whole numbers.
    for (int g = 0; g <= 4; ++g) {
        const double v = g / 4.0;
        out << "<line x1='" << L << "' x2='" << W - R << "' y1='" << y(v) << "' y2='" << y(v)
            << "' stroke='#ddd'/>\n"
            << "<text x='" << L - 6 << "' y='" << y(v) + 4 << "' text-anchor='end' fill='#2a6'>"
            << static_cast<int>(v * 100) << "%</text>\n"
            << "<text x='" << W - R + 6 << "' y='" << y(v) + 4 << "' fill='#c60'>"
            << static_cast<int>(v * topPrize) << "</text>\n";
    }
    // Both curves are collected in one pass and written after the grid, so they are drawn over it.
    std::ostringstream win, prize;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double n = std::max(1, levels[i].fights);
        win << x(static_cast<int>(i)) << "," << y(levels[i].wins / n) << " ";
        prize << x(static_cast<int>(i)) << "," << y(levels[i].prize / n / topPrize) << " ";
        // Labels every fifth level and the last one: 30 levels show 1, 6, 11, 16, 21, 26 and 30.
        if (i % 5 == 0 || i + 1 == levels.size())
            out << "<text x='" << x(static_cast<int>(i)) << "' y='" << H - B + 18
                << "' text-anchor='middle'>" << levels[i].level + 1 << "</text>\n";
    }
    out << "<polyline fill='none' stroke='#2a6' stroke-width='2.5' points='" << win.str()
        << "'/>\n<polyline fill='none' stroke='#c60' stroke-width='2.5' points='" << prize.str()
        << "'/>\n<text x='" << W / 2 << "' y='" << H - 10 << "' text-anchor='middle'>level</text>\n"
        << "<text x='" << L << "' y='" << T - 8 << "' fill='#2a6'>win rate</text>\n"
        << "<text x='" << W - R << "' y='" << T - 8 << "' text-anchor='end' fill='#c60'>"
        << "mean prize (gold)</text>\n</svg>\n";
}

}  // namespace

// Returns 0 once both files are written, else 1 with a message for bad settings, a failed worker
// or an unwritable file. Engines are started in the children alone, after the fork.
int RunFightSimulation(const FightSimulation& s) {
    if (s.fightsPerLevel < 1 || s.jobs < 1 || s.csvPath.empty()) {
        std::fprintf(stderr,
                     "simulate-fights: needs N of 1 or more, --out FILE and --jobs of 1 or more\n");
        return 1;
    }
    // A worker beyond the number of levels would have nothing to play. The copy passes the capped
    // count on to RunWorker, which uses it as its step through the levels.
    const int jobs = std::min(s.jobs, s.levels);
    FightSimulation shared = s;
    shared.jobs = jobs;
    std::vector<pid_t> workers;
    std::vector<int> pipes;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            // The child drops the read ends it inherited, its own and those of earlier workers,
            // since only the parent reads.
            close(fds[0]);
            for (int p : pipes) close(p);
            // _exit skips the exit handlers and the buffered output copied from the parent, which
            // would otherwise run or be written once per child.
            _exit(RunWorker(shared, w, fds[1]));
        }
        // A pipe reports its end only when no process holds the write end. Closing it here, before
        // the next fork, also keeps later workers from inheriting it.
        close(fds[1]);
        workers.push_back(pid);
        pipes.push_back(fds[0]);
    }
    std::vector<LevelResult> levels(static_cast<size_t>(s.levels));
    for (int i = 0; i < s.levels; ++i) levels[static_cast<size_t>(i)].level = i;
    const int total = s.levels * s.fightsPerLevel;
    int done = 0;
    // A read can stop in the middle of a line, so each pipe keeps its unfinished rest here. The
    // indexes of partial, pipes and polls match.
    std::vector<std::string> partial(pipes.size());
    std::vector<pollfd> polls;
    for (int p : pipes) polls.push_back({p, POLLIN, 0});
    size_t open = pipes.size();
    ShowProgress(0, total);
    while (open > 0) {
        if (poll(polls.data(), polls.size(), -1) < 0) break;
        for (size_t i = 0; i < polls.size(); ++i) {
            // poll ignores negative descriptors, which is how finished pipes stay in the list
            // without shifting the indexes. POLLHUP matters because a worker that closes its pipe
            // may signal that alone, with no data.
            if (polls[i].fd < 0 || !(polls[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(polls[i].fd, buffer, sizeof buffer);
            // Zero is the end of the pipe, and an error is treated the same way; fights lost by it
            // show up in the final count.
            if (n <= 0) {
                close(polls[i].fd);
                polls[i].fd = -1;
                --open;
                continue;
            }
            partial[i].append(buffer, static_cast<size_t>(n));
            size_t end;
            // One read can bring several lines. From "3 1 40 12.5000 6" with its newline and then
            // "3 0", level 3 gains a win and "3 0" waits for more.
            while ((end = partial[i].find('\n')) != std::string::npos) {
                std::istringstream line(partial[i].substr(0, end));
                partial[i].erase(0, end + 1);
                int level = 0, won = 0, prize = 0, tours = 0;
                double seconds = 0;
                // A line that does not parse or names a level out of range is not counted in done,
                // so the check at the end fails. The range test also guards the index into levels.
                if (!(line >> level >> won >> prize >> seconds >> tours) || level < 0 ||
                    level >= s.levels)
                    continue;
                LevelResult& l = levels[static_cast<size_t>(level)];
                ++l.fights;
                l.wins += won;
                l.prize += prize;
                l.seconds += seconds;
                l.tours += tours;
                ShowProgress(++done, total);
            }
        }
    }
    std::fprintf(stderr, "\n");
    bool ok = true;
    // Waits for each worker even after one has failed, so none is left unreaped. WIFEXITED is
    // false for a worker ended by a signal, which counts as a failure too.
    for (pid_t pid : workers) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // A partial run writes no files, as its means would rest on fewer fights than were asked for.
    if (!ok || done != total) {
        std::fprintf(stderr, "simulate-fights: a worker failed (%d of %d fights played)\n", done,
                     total);
        return 1;
    }
    std::ofstream csv(s.csvPath);
    WriteCsv(csv, levels);
    // The plot takes the CSV's path with the extension changed: out/run.csv gives out/run.svg.
    const std::string svgPath = std::filesystem::path(s.csvPath).replace_extension(".svg").string();
    std::ofstream svg(svgPath);
    WriteSvg(svg, levels);
    // A stream that could not be opened stays in its failed state, so one test after the writing
    // covers opening as well.
    if (!csv || !svg) {
        std::fprintf(stderr, "simulate-fights: cannot write %s or %s\n", s.csvPath.c_str(),
                     svgPath.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s and %s\n", s.csvPath.c_str(), svgPath.c_str());
    return 0;
}

}  // namespace ff::app
