#pragma once
// The desktop window: SDL2 with an OpenGL ES 3.0 context, and the SDL event pump that feeds
// the mouse (left button = finger 0), real touches and keyboard text to Input and the UI.
// Only the program's entry point includes this; game code never does.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Engine/Event.h"

namespace ff {

class Engine;
class Renderer;

struct WindowOptions {
    int width = 540;  // pixels; portrait like the 1080 x 1920 reference
    int height = 960;
    std::string title = "Figure Forge";
    bool vsync = false;  // off so that frame timing shows the real cost
};

class Window {
  public:
    // Null (logged) when there is no display or no OpenGL ES 3.0 context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the user closed the window.
    bool PumpEvents();
    void Present();  // swaps the buffers and waits until the display has taken the frame
    int width() const { return width_; }  // drawable pixels
    int height() const { return height_; }
    bool IsCloseRequested() const { return closeRequested_; }

  private:
    Window() = default;
    void HandleEvent(const void* sdlEvent);
    void HandleWindowEvent(uint8_t windowEvent);  // SDL_WindowEventID; per target
    void HandleVisibility(uint8_t windowEvent);   // SDL_WindowEventID

    void* window_ = nullptr;      // SDL_Window
    void* context_ = nullptr;     // SDL_GLContext
    void* x11Display_ = nullptr;  // the X connection, when the window is on X11
    int width_ = 0;
    int height_ = 0;
    bool closeRequested_ = false;
    bool focused_ = true;     // until the window system says otherwise
    bool minimized_ = false;  // minimised or hidden
};

// The desktop shows a haptic pulse as a brief border flash over everything else; keep the
// connection for as long as pulses should show.
[[nodiscard]] Connection ShowHapticPulsesAsBorderFlash();

// While the settings store cannot save (the disk is full), a band at the top of the screen
// tells the player that progress is not being saved; it goes once a write works again.
[[nodiscard]] Connection ShowUnsavedProgressNotice();
inline constexpr const char* kUnsavedProgressText =
    "Progress is not being saved: the device storage is full";
// The band's words in the player's language (the game sets them; English until then).
void SetUnsavedProgressText(std::string text);
const std::string& UnsavedProgressText();

struct DesktopOptions {
    bool headless = false;      // no window even when a display exists
    bool installInput = false;  // also plug Input's sampling in (when nobody else does)
    WindowOptions window;
};

// A window and its systems for platform tests and tools (the program composes its frame in
// App/Runtime.cpp): a window and the GL renderer when a display exists
// (and headless was not asked for), else the headless renderer, the UI event system and the
// border flash that stands for a haptic pulse.
// The window's events are pumped at the end of each frame, after it is drawn, so the next
// frame's input sampling sees them wherever Input was installed; install Input before
// starting the runtime (or set `installInput`) so the UI reads the touch of its own frame.
// Sets Application::SetHeadless to match. Keep it for as long as the engine runs.
class DesktopRuntime {
  public:
    static std::unique_ptr<DesktopRuntime> Start(Engine& engine, const DesktopOptions& options);
    ~DesktopRuntime();

    bool IsWindowed() const { return window_ != nullptr; }
    Renderer& renderer() { return *renderer_; }
    // False once the window was closed (always true headless).
    bool IsRunning() const;

  private:
    DesktopRuntime() = default;

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    Connection pump_;
    Connection input_;
    Connection eventSystem_;
    Connection flash_;
    Connection unsavedNotice_;
};

}  // namespace ff
