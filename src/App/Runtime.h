#pragma once
// Everything the game needs plugged into the frame loop, in one place so that the program
// and the end-to-end tests run the same runtime: touch input, the UI event system, tweens,
// physics, and the renderer (a window when asked and possible, else headless).

#include <memory>

#include "Platform/Engine/Engine.h"

namespace ff {
class DesktopRuntime;
class Renderer;
}  // namespace ff

namespace ff::app {

struct RuntimeOptions {
    bool headless = true;  // no window, even when a display exists
    int windowWidth = 540;
    int windowHeight = 960;
};

class Runtime {
  public:
    // Installs the systems into `engine` in frame order; keep the runtime while it runs.
    static std::unique_ptr<Runtime> Start(Engine& engine, const RuntimeOptions& options);
    ~Runtime();

    bool IsWindowed() const;
    bool IsRunning() const;  // false once the window was closed
    Renderer& renderer();

  private:
    Runtime() = default;
    Connection input_;
    Connection tweens_;
    Connection physics_;
    std::unique_ptr<DesktopRuntime> desktop_;
};

}  // namespace ff::app
