// figforge: the desktop program. Parses the flags, prepares the folders and the settings
// store, builds the engine and runs the frame loop until --frames is reached, the player
// closes the window or the program gets SIGTERM or SIGINT.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "App/Autoplay.h"
#include "App/AutoplayPictures.h"
#include "App/CommandLine.h"
#include "App/FightSimulator.h"
#include "App/Program.h"
#include "App/PromoScene.h"
#include "App/Report/AnalyticsReport.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FrameStats {
    int frames = 0;
    double totalMs = 0, maxMs = 0;
    void Add(double ms) {
        ++frames;
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
    }
};

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PrintStats(const FrameStats& s, double startupMs) {
    double mean = s.frames ? s.totalMs / s.frames : 0;
    std::printf(
        "frames %d, start-up %.2f ms, frame mean %.3f ms, max %.3f ms, total %.2f ms, "
        "peak memory %.1f MB\n",
        s.frames, startupMs, mean, s.maxMs, s.totalMs, PeakResidentKb() / 1024.0);
}

bool StartInputFiles(const ff::app::Options& options, std::string& error) {
    ff::InputFileResult result;
    if (!options.recordPath.empty()) result = ff::Input::StartRecording(options.recordPath);
    if (!options.replayPath.empty()) result = ff::Input::StartReplay(options.replayPath);
    if (!result) error = result.error;
    return result.ok;
}

// The files the program keeps in the data folder; a rotated copy or a journal counts too.
bool IsOwnFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(path, ff::Settings::SettingsFilePath(), error)) return true;
    fs::path canonical = fs::weakly_canonical(path, error);
    if (error) return false;
    fs::path folder = canonical.parent_path();
    bool inData = folder == fs::weakly_canonical(ff::Directories::Data(), error) ||
                  folder == fs::weakly_canonical(ff::Directories::PersistentData(), error);
    if (!inData) return false;
    std::string name = canonical.filename().string();
    for (const char* own : {"settings.db", "figforge.log", "analytics.jsonl", "crash_reports.jsonl",
                            "remote_config.json", "analytics_instance_id"})
        if (name.starts_with(own)) return true;
    return false;
}

// --record and --screenshot write their file: never over the player's save or the logs.
std::string OutputFileClash(const ff::app::Options& options) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--record", &options.recordPath}, {"--screenshot", &options.screenshotPath}};
    for (const auto& [flag, path] : outputs) {
        if (path->empty() || !IsOwnFile(*path)) continue;
        return std::string(flag) + " '" + *path +
               "' is one of the data folder's own files (the settings store, the log or the "
               "analytics records) and would be overwritten; give another file";
    }
    return {};
}

// Sleeps off the rest of the frame when a target frame rate is set (windowed runs only).
void PaceFrame(Clock::time_point frameStart) {
    int fps = ff::Application::TargetFrameRate();
    if (fps <= 0) return;
    auto budget = std::chrono::duration<double>(1.0 / fps);
    auto elapsed = Clock::now() - frameStart;
    if (elapsed < budget) std::this_thread::sleep_for(budget - elapsed);
}

// The page of tools/analytics_report for one data folder, written into it.
int WriteAnalyticsReport(const std::string& dataDir) {
    ff::report::Report report;
    std::string error;
    if (!ff::report::ReadInstallation(dataDir, report, error) ||
        !ff::report::WriteReport(report, dataDir, error)) {
        std::fprintf(stderr, "figforge: %s\n", error.c_str());
        return 1;
    }
    std::printf("figforge: wrote %s/analytics_report.md (%zu lines skipped)\n", dataDir.c_str(),
                report.skippedLines.size());
    return 0;
}

// SIGTERM and SIGINT ask the game to quit: every loop (the frame loop, the bot's waits)
// looks at the quit request once a frame and leaves through the normal shutdown, which
// closes the settings store. Quit() is one store to a lock-free atomic, safe in a handler.
static_assert(std::atomic<bool>::is_always_lock_free);
void QuitOnSignal(int) {
    ff::Application::Quit();
}

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = QuitOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    auto started = Clock::now();
    auto parsed = ff::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "figforge: %s\n%s", parsed.error.c_str(),
                     ff::app::UsageText().c_str());
        return 2;
    }
    const ff::app::Options& options = *parsed.options;
    if (options.help) {
        std::fputs(ff::app::UsageText().c_str(), stdout);
        return 0;
    }

    if (!options.reportDir.empty()) return WriteAnalyticsReport(options.reportDir);

    ff::Directories::Configure(options.dataDir);
    if (std::string problem = ff::Directories::DataFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "figforge: %s\n", problem.c_str());
        return 2;
    }
    if (options.simulateFights > 0)
        return ff::app::RunFightSimulation({.fightsPerLevel = options.simulateFights,
                                            .seed = options.seed.value_or(1),
                                            .csvPath = options.outPath,
                                            .jobs = options.jobs});
    if (std::string clash = OutputFileClash(options); !clash.empty()) {
        std::fprintf(stderr, "figforge: %s\n", clash.c_str());
        return 2;
    }
    // Before the store opens and before the window does: the window's library keeps a
    // handler of its own only where none is set.
    InstallQuitSignals();
    ff::Debug::SetLogFile(ff::Directories::Data() + "/figforge.log");
    ff::Settings::OpenDefault();

    std::string error;
    ff::app::ProgramOptions start;
    start.seed = options.seed ? *options.seed : std::random_device{}();
    start.headless = options.headless;
    start.headlessDeltaTime = 1.0f / static_cast<float>(options.fps);
    start.scene = options.scene;
    ff::app::SetPromoServerUrl(options.promoServer);
    start.beforeServices = [&options](std::string& problem) {
        if (!StartInputFiles(options, problem)) return false;
        if (!options.locale.empty()) ff::android::DesktopDevice::SetLocaleOverride(options.locale);
        return true;
    };
    auto program = ff::app::Program::Start(start, error);
    if (!program) {
        std::fprintf(stderr, "figforge: %s\n", error.c_str());
        return 2;
    }
    ff::Engine& engine = program->engine();
    ff::app::Runtime* runtime = &program->runtime();

    bool screenshotWritten = false;
    ff::Connection screenshotDone;
    if (!options.screenshotPath.empty() && !options.autoplay) {
        screenshotDone = runtime->renderer().ScreenshotTaken().Subscribe(
            [&](const std::string&, bool ok) { screenshotWritten = ok; });
        runtime->renderer().RequestScreenshot(options.screenshotPath,
                                              static_cast<uint64_t>(options.frames));
    }
    double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();

    // Without a window nobody can close the game: a headless run without --frames stops
    // after ten seconds of game time, or a replay once the whole file has been played.
    int frames = options.frames;
    const bool untilReplayEnds =
        frames < 0 && ff::Application::IsHeadless() && !options.replayPath.empty();
    if (frames < 0 && ff::Application::IsHeadless() && !untilReplayEnds) frames = 600;

    if (options.autoplay) {
        std::unique_ptr<ff::app::AutoplayPictures> pictures;
        if (!options.screenshotPath.empty()) {
            if (!runtime->IsWindowed()) {
                std::fprintf(stderr, "figforge: --autoplay --screenshot needs a window\n");
                return 2;
            }
            pictures = std::make_unique<ff::app::AutoplayPictures>(engine, runtime->renderer(),
                                                                   options.screenshotPath);
        }
        ff::app::AutoplayRun run{
            .levels = options.levels,
            .line = [](const std::string& line) { std::printf("%s\n", line.c_str()); },
            .moment = {},
            .style = options.human ? ff::app::TouchStyle::Human : ff::app::TouchStyle::Exact,
            .seed = start.seed};
        if (pictures)
            run.moment = [&](int level, const std::string& moment) {
                pictures->Take(level, moment);
            };
        const std::string stuck = ff::app::RunAutoplay(engine, run);
        std::string pictureError;
        const bool picturesMade = !pictures || pictures->Finish(pictureError);
        ff::Settings::UseBackend(nullptr);
        if (!picturesMade) std::fprintf(stderr, "autoplay: %s\n", pictureError.c_str());
        if (!stuck.empty()) std::fprintf(stderr, "autoplay: stopped at %s\n", stuck.c_str());
        return stuck.empty() && picturesMade ? 0 : 1;
    }

    FrameStats stats;
    auto lastFrame = Clock::now();
    while ((frames < 0 || stats.frames < frames) && !ff::Application::IsQuitRequested() &&
           runtime->IsRunning() && !(untilReplayEnds && !ff::Input::IsReplaying())) {
        auto frameStart = Clock::now();
        if (runtime->IsWindowed())
            engine.Step(std::chrono::duration<float>(frameStart - lastFrame).count());
        else
            engine.Step();  // fixed steps: headless runs repeat exactly
        lastFrame = frameStart;
        stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        if (runtime->IsWindowed()) PaceFrame(frameStart);
    }
    ff::Input::StopRecording();
    ff::Settings::UseBackend(nullptr);  // closes the file store cleanly (folds its journal in)
    PrintStats(stats, startupMs);
    if (!options.screenshotPath.empty() && !screenshotWritten) {
        std::fprintf(stderr, "figforge: no screenshot was written to %s (a window is needed)\n",
                     options.screenshotPath.c_str());
        return 1;
    }
    return 0;
}
