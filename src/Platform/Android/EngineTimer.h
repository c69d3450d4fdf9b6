#pragma once
// Delays counted on the engine's real clock (Time::RealtimeSinceStartup), so that headless
// runs, which step a fixed time per frame, see every simulated answer on the same frame each
// time. The wall clock never decides when a stand-in answers.

#include <functional>

namespace ff::android {

class EngineTimer {
  public:
    // Runs `job` on the main thread, from the main-thread queue, once `seconds` of real engine
    // time have passed (at the earliest on the next pump). Thread-safe. Without a running
    // engine the clock stands still: the job waits until an engine exists and time passes.
    static void After(double seconds, std::function<void()> job);
};

}  // namespace ff::android
