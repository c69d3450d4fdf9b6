#pragma once
// Process-wide settings the game applies once per launch.

#include "Platform/Engine/Event.h"

namespace ff {

class Application {
  public:
    static void SetTargetFrameRate(int framesPerSecond);  // -1 = platform default
    static int TargetFrameRate();
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static void Quit();
    static bool IsQuitRequested();

    // In the background: the window lost the focus or was minimised (on a phone, the app
    // left the screen). The window backend sets it; `PauseChanged` is raised with the new
    // state only when it really changes. Headless runs stay in front. Main thread only.
    static bool IsPaused();
    static void SetPaused(bool paused);
    static Event<bool>& PauseChanged();
};

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Screen {
  public:
    static void SetSleepTimeout(int timeout);  // SleepTimeout value
    static int GetSleepTimeout();
    static int Width();  // pixels of the window (reference size when headless)
    static int Height();
    static void SetSize(int width, int height);  // set by the window backend
};

}  // namespace ff
