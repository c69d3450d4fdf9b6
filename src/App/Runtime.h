#pragma once
// The systems the frame runs, composed in one place (Runtime.cpp, in the order written there)
// so that the program, the end-to-end tests and the benchmarks run the same frame: touch
// input, the UI event system, tweens, physics, and the renderer (a window when asked and
// possible, else headless). Program (Program.h) starts it; nothing else plugs systems in.

#include <memory>
#include <vector>

#include "Platform/Engine/Engine.h"

namespace ff {
class Renderer;
class Window;
}  // namespace ff

namespace ff::app {

struct RuntimeOptions {
    bool headless = true;  // no window, even when a display exists
    int windowWidth = 540;
    int windowHeight = 960;
};

class Runtime {
  public:
    // Opens the window (unless headless or impossible), sets Application::SetHeadless to
    // match, and plugs the systems into `engine`; keep the runtime while the engine runs.
    static std::unique_ptr<Runtime> Start(Engine& engine, const RuntimeOptions& options);
    ~Runtime();

    bool IsWindowed() const { return window_ != nullptr; }
    bool IsRunning() const;  // false once the window was closed
    Renderer& renderer() { return *renderer_; }

  private:
    Runtime() = default;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<Connection> systems_;  // in the order they were plugged in
    Connection hapticFlash_;
    Connection unsavedNotice_;
};

}  // namespace ff::app
