// The game logic's cost per frame in WebAssembly, under node: the game scene headless from a
// fresh data folder, with the framework started, stepped in fixed steps as
// `figforge --headless --frames N --seed S --data-dir DIR` steps it natively, so the two
// means compare the same frames.
//
//   node build/web/cmake/src/App/figforge_frames.js FRAMES DATA_DIR [SEED]
//
// By default V8 runs new code on its baseline compiler first; with
// --no-wasm-dynamic-tiering --no-wasm-lazy-compilation every function is optimised before the
// first frame, and the mean is the game logic's alone.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/Program.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: figforge_frames FRAMES DATA_DIR [SEED]\n");
        return 2;
    }
    const int frames = std::atoi(argv[1]);
    ff::Directories::Configure(argv[2]);
    if (std::string problem = ff::Directories::DataFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "figforge_frames: %s\n", problem.c_str());
        return 2;
    }
    ff::Settings::OpenDefault();
    ff::app::ProgramOptions start;
    start.seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::string error;
    auto program = ff::app::Program::Start(start, error);
    if (!program) {
        std::fprintf(stderr, "figforge_frames: %s\n", error.c_str());
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    double totalMs = 0, maxMs = 0;
    for (int i = 0; i < frames; ++i) {
        auto begin = Clock::now();
        program->engine().Step();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        totalMs += ms;
        if (ms > maxMs) maxMs = ms;
    }
    program.reset();
    ff::Settings::UseBackend(nullptr);
    std::printf("frames %d, frame mean %.3f ms, max %.3f ms, total %.2f ms\n", frames,
                frames ? totalMs / frames : 0, maxMs, totalMs);
    return 0;
}
