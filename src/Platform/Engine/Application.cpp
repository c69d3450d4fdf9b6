/*
 * Keeps process-wide application and screen settings in atomics behind static functions. Most
 * setters just store a value for others to read, so asking to quit raises a flag that has to be
 * polled. Pausing is the exception, as it also notifies listeners.
 */
#include "Platform/Engine/Application.h"

#include <atomic>

namespace ff {
namespace {

std::atomic<int> g_targetFrameRate{-1};
std::atomic<bool> g_headless{false};
std::atomic<bool> g_quit{false};
std::atomic<bool> g_paused{false};
std::atomic<int> g_sleepTimeout{SleepTimeout::SystemSetting};
std::atomic<int> g_width{1080};
std::atomic<int> g_height{1920};

}  // namespace

void Application::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates all become -1, so readers have one value to test for the default.
    g_targetFrameRate = framesPerSecond <= 0 ? -1 : framesPerSecond;
}
int Application::TargetFrameRate() {
    return g_targetFrameRate;
}
bool Application::IsHeadless() {
    return g_headless;
}
void Application::SetHeadless(bool headless) {
    g_headless = headless;
}
void Application::Quit() {
    g_quit = true;
}
bool Application::IsQuitRequested() {
    return g_quit;
}
bool Application::IsPaused() {
    return g_paused;
}
void Application::SetPaused(bool paused) {
    // exchange stores the new state and returns the old one in a single step, so setting the same
    // state twice raises the event once. Listeners that call IsPaused already see the new state.
    if (g_paused.exchange(paused) != paused) PauseChanged().Invoke(paused);
}
Event<bool>& Application::PauseChanged() {
    // Built on first use, so code that subscribes during static initialisation finds it ready.
    static Event<bool> changed;
    return changed;
}

void Screen::SetSleepTimeout(int timeout) {
    g_sleepTimeout = timeout;
}
int Screen::GetSleepTimeout() {
    return g_sleepTimeout;
}
int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    g_width = width;
    g_height = height;
}

}  // namespace ff
