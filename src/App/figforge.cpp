// figforge: the desktop program. Parses the flags, prepares the folders and the settings
// store, builds the engine and runs the frame loop until --frames is reached or the player
// closes the window.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "App/CommandLine.h"
#include "Platform/Engine/Engine.h"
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

void RegisterBuiltInScenes() {
    ff::SceneManager::RegisterScene("empty", [](ff::Scene&) {});
}

std::string StartScene(const ff::app::Options& options) {
    if (!options.scene.empty()) return options.scene;
    return ff::SceneManager::HasScene("GameScene") ? "GameScene" : "empty";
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

    ff::Directories::Configure(options.dataDir);
    ff::Debug::SetLogFile(ff::Directories::Data() + "/figforge.log");
    ff::Settings::OpenDefault();

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    ff::Application::SetHeadless(true);
    ff::Engine engine(ff::EngineConfig{.seed = seed});

    RegisterBuiltInScenes();
    std::string scene = StartScene(options);
    if (!ff::SceneManager::LoadSceneNow(scene)) {
        std::fprintf(stderr, "figforge: no scene named '%s'\n", scene.c_str());
        return 2;
    }
    double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();

    // Without a window nobody can close the game: a headless run without --frames stops
    // after ten seconds of game time.
    int frames = options.frames;
    if (frames < 0 && ff::Application::IsHeadless()) frames = 600;

    FrameStats stats;
    while ((frames < 0 || stats.frames < frames) &&
           !ff::Application::IsQuitRequested()) {
        auto frameStart = Clock::now();
        engine.Step();
        stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
    }
    PrintStats(stats, startupMs);
    return 0;
}
