#pragma once
// The engine: one scene, the clocks, and the frame loop. This is the public header of the
// folder; it includes the rest of the object model.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Prefab.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Ray.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Engine/StackTrace.h"
#include "Platform/Engine/Task.h"
#include "Platform/Engine/Time.h"

namespace ff {

// Hook points where the layers above plug their systems into the frame.
enum class FrameStage {
    SampleInput,    // before Update: the touch source samples the first touch
    AdvanceTweens,  // after time/frame routines resumed
    FixedStep,      // once per physics step (0 or more times a frame)
    Render,         // last: draw the frame
};

struct EngineConfig {
    float fixedDeltaTime = 1.0f / 50.0f;     // seconds per physics step
    float headlessDeltaTime = 1.0f / 60.0f;  // seconds per frame of Step() without an argument
    float maxDeltaTime = 1.0f / 3.0f;        // longer frames are clamped (a stall is no jump)
    uint64_t seed = 0;                       // random source seed
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();  // asserts that an engine exists
    static bool HasCurrent();

    Scene& scene() { return *scene_; }

    // One frame: with a fixed step (headless, tests) or with the real time that passed.
    void Step();
    void Step(float unscaledDeltaTime);
    void RunFrames(int frames);

    // Plugs a system in at `stage`; keep the connection for as long as it should run.
    [[nodiscard]] Connection AddSystem(FrameStage stage, std::function<void()> system);

    const EngineConfig& config() const { return config_; }

    struct Clock {
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        double time = 0, realtime = 0, fixedAccumulator = 0;
        uint64_t frame = 0;
    };
    const Clock& clock() const { return clock_; }

  private:
    friend class Time;
    struct System {
        uint64_t id;
        FrameStage stage;
        // Shared so that a running system survives its own removal without a copy per call.
        std::shared_ptr<const std::function<void()>> run;
    };
    void RunStage(FrameStage stage);
    void AdvanceClock(float unscaledDeltaTime);
    void RunFixedSteps();

    EngineConfig config_;
    Clock clock_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<std::vector<System>> systems_;
    uint64_t nextSystemId_ = 0;
};

}  // namespace ff
