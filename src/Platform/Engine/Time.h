#pragma once
// The game clock (scaled: stops while timeScale is 0, as it does while an ad is up) and the
// real clock. Seconds as float; values are those of the current frame.

#include <cstdint>

namespace ff {

class Time {
  public:
    static float DeltaTime();          // scaled seconds since the last frame
    static float UnscaledDeltaTime();  // real seconds since the last frame
    static float FixedDeltaTime();     // seconds of one physics step
    static double TimeSinceStart();    // scaled seconds since start
    static float time() { return static_cast<float>(TimeSinceStart()); }
    static double RealtimeSinceStartup();  // real seconds since start (headless: stepped)
    static float TimeScale();
    static void SetTimeScale(float scale);  // 0 or more
    static uint64_t FrameCount();
};

}  // namespace ff
