// Frame cost of the showcase scene: headless (the frame loop, physics, UI and frame assembly,
// nothing drawn) and in the window with the GL backend (frames per second).
//
//   bench_render                         all benchmarks (the window one needs a display)
//   bench_render --screenshot=FILE [--frames=N]   writes a PNG of frame N (default 90) and exits;
//                                                  a scripted finger paints the part and taps
//                                                  the button first

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "App/Scene/ShowcaseScene.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/UI.h"
#include "Platform/Window/Window.h"

namespace {

// The kernel keeps this as a high-water mark for the whole process, so it never falls: a benchmark
// that runs later also reports memory an earlier one needed. Linux gives ru_maxrss in kilobytes,
// so 204800 becomes 200.
double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Members are destroyed in reverse order, so the physics connection and the runtime go before the
// engine they were made from. Keep `engine` declared first.
struct Showcase {
    ff::Engine engine;
    std::unique_ptr<ff::DesktopRuntime> runtime;
    ff::Connection physics;

    explicit Showcase(bool headless) : engine(ff::EngineConfig{.seed = 7}) {
        ff::DesktopOptions options;
        options.headless = headless;
        options.installInput = true;
        runtime = ff::DesktopRuntime::Start(engine, options);
        physics = ff::Physics::Install(engine);
        ff::app::RegisterShowcaseScene();
        // Setting FF_BENCH_EMPTY to any value, even an empty one, skips the scene, which leaves
        // the cost of the bare frame loop to compare against.
        if (!std::getenv("FF_BENCH_EMPTY"))
            ff::SceneManager::LoadSceneNow(ff::app::kShowcaseSceneName);
    }
};

// The 30 warm-up steps run outside the timed loop but still count towards peak_MB, which covers
// the process so far.
void StepFrames(Showcase& s, benchmark::State& state) {
    for (int i = 0; i < 30; ++i) s.engine.Step();  // warm up: uploads, first Start calls
    for (auto _ : state) s.engine.Step();
    state.counters["peak_MB"] = PeakResidentMb();
}

void BM_ShowcaseFrameHeadless(benchmark::State& state) {
    ff::Debug::SetStandardErrorEnabled(false);
    Showcase s(true);
    StepFrames(s, state);
}
BENCHMARK(BM_ShowcaseFrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_ShowcaseFrameWindow(benchmark::State& state) {
    Showcase s(false);
    // Asking for a window does not guarantee one, so this is checked before any frame is timed.
    if (!s.runtime->IsWindowed()) {
        state.SkipWithError("no display: run under Xvfb (DISPLAY=:99)");
        return;
    }
    StepFrames(s, state);
    // kIsRate divides the count by the elapsed time: 180 frames in 3 seconds report 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because a frame that waits on the display uses little CPU time, which would
// make the rate look too high.
BENCHMARK(BM_ShowcaseFrameWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Drags across the paintable part (painting a stroke) and taps the button.
void PlayDemoTouches() {
    // Needs a live Showcase with its scene loaded. If an object is missing no touches play, and
    // the screenshot is still taken.
    ff::Camera* cam = ff::Camera::main();
    ff::GameObject* part = ff::Engine::Current().scene().Find("Paintable Part");
    ff::GameObject* button = ff::Engine::Current().scene().Find("Click Button");
    if (!cam || !part || !button) return;
    auto screen = [&](ff::Vector3 world) {
        ff::Vector3 p = cam->WorldToScreenPoint(world);
        return ff::Vector2{p.x, p.y};
    };
    ff::Vector3 centre = part->transform().position();
    // The stroke runs 0.9 world units to the right and 0.2 down across the part.
    ff::Vector2 from = screen(centre + ff::Vector3{-0.55f, 0.15f, 0});
    ff::Vector2 to = screen(centre + ff::Vector3{0.35f, -0.05f, 0});
    ff::Vector2 tap = button->GetComponent<ff::RectTransform>()->ScreenRect().center();
    ff::TouchScript script;
    script.Press(5, from).Drag(5, 35, from, to).Release(36).Tap(60, tap, 2);
    ff::Input::PlayScript(script);
}

int Screenshot(const std::string& path, int frames) {
    Showcase s(false);
    if (!s.runtime->IsWindowed()) {
        std::fprintf(stderr, "bench_render: no display for the screenshot\n");
        return 1;
    }
    PlayDemoTouches();
    // Stays false unless the callback reports success, so a screenshot that never arrives during
    // the steps below also gives exit code 1.
    bool written = false;
    auto taken = s.runtime->renderer().ScreenshotTaken().Subscribe(
        [&](const std::string&, bool ok) { written = ok; });
    s.runtime->renderer().RequestScreenshot(path, static_cast<uint64_t>(frames));
    for (int i = 0; i < frames; ++i) s.engine.Step();
    std::printf("%s %s, peak memory %.1f MB\n", written ? "wrote" : "failed to write", path.c_str(),
                PeakResidentMb());
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shot;
    int frames = 90;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) shot = argv[i] + 13;
        // atoi gives 0 for text that is not a number, so "--frames=abc" becomes 1 frame.
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::max(1, std::atoi(argv[i] + 9));
    }
    if (!shot.empty()) return Screenshot(shot, frames);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
