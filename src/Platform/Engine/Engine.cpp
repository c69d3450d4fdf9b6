#include "Platform/Engine/Engine.h"

#include <algorithm>
#include <cassert>

namespace ff {
namespace {

Engine* g_current = nullptr;

// A stalled frame must not make physics catch up for seconds at once.
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(config),
      scene_(std::make_unique<Scene>()),
      systems_(std::make_shared<std::vector<System>>()) {
    assert(!g_current && "only one engine at a time");
    g_current = this;
    MainThread::BindToCurrentThread();
    Random::InitState(config_.seed);
}

Engine::~Engine() {
    scene_->ClearAll();
    scene_.reset();
    SceneManager::CancelPendingLoad();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine exists");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::Step() {
    Step(config_.headlessDeltaTime);
}

// The frame order. Everything that runs in a frame runs here, in this order:
//   1. sample input             5. fixed steps: FixedUpdate, then FixedStep systems (physics)
//   2. Start, then Update       6. LateUpdate
//   3. time/frame routines      7. end-of-frame routines
//   4. advance tweens           8. main-thread queue
//                               9. destroys, then a pending scene load
//                              10. render
void Engine::Step(float unscaledDeltaTime) {
    AdvanceClock(unscaledDeltaTime);
    RunStage(FrameStage::SampleInput);
    scene_->RunStartAndUpdate();
    scene_->ResumeRoutines(false);
    RunStage(FrameStage::AdvanceTweens);
    RunFixedSteps();
    scene_->RunLateUpdate();
    scene_->ResumeRoutines(true);
    MainThread::Pump();
    scene_->ApplyDestroys();
    SceneManager::ApplyPendingLoad();
    RunStage(FrameStage::Render);
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Engine::AdvanceClock(float unscaledDeltaTime) {
    float dt = std::clamp(unscaledDeltaTime, 0.0f, config_.maxDeltaTime);
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.realtime += dt;
    clock_.fixedAccumulator += clock_.deltaTime;
    ++clock_.frame;
}

void Engine::RunFixedSteps() {
    const double step = config_.fixedDeltaTime;
    int steps = 0;
    // The small tolerance keeps 50 steps per second of 1/60 s frames exact over long runs.
    while (clock_.fixedAccumulator + 1e-7 >= step && steps < kMaxFixedStepsPerFrame) {
        clock_.fixedAccumulator -= step;
        scene_->RunFixedUpdate();
        RunStage(FrameStage::FixedStep);
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame) clock_.fixedAccumulator = 0;
}

void Engine::RunStage(FrameStage stage) {
    // A system may add or remove systems while it runs: walk by index and hold the one that
    // runs, so that neither the list nor the running function goes away under it.
    const std::vector<System>& systems = *systems_;
    for (size_t i = 0; i < systems.size(); ++i) {
        if (systems[i].stage != stage) continue;
        std::shared_ptr<const std::function<void()>> run = systems[i].run;
        (*run)();
    }
}

Connection Engine::AddSystem(FrameStage stage, std::function<void()> system) {
    uint64_t id = ++nextSystemId_;
    systems_->push_back(
        {id, stage, std::make_shared<const std::function<void()>>(std::move(system))});
    std::weak_ptr<std::vector<System>> weak = systems_;
    return Connection([weak, id] {
        if (auto systems = weak.lock())
            std::erase_if(*systems, [id](const System& s) { return s.id == id; });
    });
}

// ---------------------------------------------------------------------------------------
// Clocks

namespace {
const Engine::Clock* CurrentClock() {
    return Engine::HasCurrent() ? &Engine::Current().clock() : nullptr;
}
}  // namespace

float Time::DeltaTime() {
    return CurrentClock() ? CurrentClock()->deltaTime : 0.0f;
}
float Time::UnscaledDeltaTime() {
    return CurrentClock() ? CurrentClock()->unscaledDeltaTime : 0.0f;
}
float Time::FixedDeltaTime() {
    return Engine::HasCurrent() ? Engine::Current().config().fixedDeltaTime : 1.0f / 50.0f;
}
double Time::TimeSinceStart() {
    return CurrentClock() ? CurrentClock()->time : 0.0;
}
double Time::RealtimeSinceStartup() {
    return CurrentClock() ? CurrentClock()->realtime : 0.0;
}
float Time::TimeScale() {
    return CurrentClock() ? CurrentClock()->timeScale : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (Engine::HasCurrent()) Engine::Current().clock_.timeScale = std::max(0.0f, scale);
}
uint64_t Time::FrameCount() {
    return CurrentClock() ? CurrentClock()->frame : 0;
}

namespace internal {
double NowGameTime() {
    return Time::TimeSinceStart();
}
double NowRealTime() {
    return Time::RealtimeSinceStartup();
}
uint64_t NowFrame() {
    return Time::FrameCount();
}
}  // namespace internal

}  // namespace ff
