#pragma once
// Process-wide settings the game applies once per launch.

namespace ff {

class Application {
  public:
    static void SetTargetFrameRate(int framesPerSecond);  // -1 = platform default
    static int TargetFrameRate();
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static void Quit();
    static bool IsQuitRequested();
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
