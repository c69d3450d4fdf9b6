#include "Platform/Window/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <string>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/EventSystem.h"

namespace ff {

namespace {
bool HasDisplay() {
    // SDL would fall back to an offscreen or dummy driver; without these there is no screen.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

// A driver that shows nothing: a window there would render to an invisible surface for ever.
bool IsInvisibleDriver(const char* driver) {
    std::string name = driver ? driver : "";
    return name.empty() || name == "offscreen" || name == "dummy" || name == "evdev";
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display) return std::string("DISPLAY '") + display + "'";
    return std::string("WAYLAND_DISPLAY '") + (wayland ? wayland : "") + "'";
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (!HasDisplay()) {
        Debug::Log("Window: no display; running headless");
        return nullptr;
    }
    // A real touch must not also arrive as a mouse click (it would be two pointers).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only an X display named: do not let SDL wander off to other drivers when it is down.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogWarning("Window: " + DisplayName() + " has no display server to open (" +
                          SDL_GetError() + "); running headless");
        return nullptr;
    }
    if (!driverChosen && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        Debug::LogWarning("Window: " + DisplayName() +
                          " has no display server to open; running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* sdlWindow = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
        options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow) {
        Debug::LogWarning(std::string("Window: cannot open a window (") + SDL_GetError() +
                          "); running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        Debug::LogWarning(std::string("Window: no OpenGL ES 3.0 context (") + SDL_GetError() +
                          "); running headless");
        SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(sdlWindow, context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::unique_ptr<Window> window(new Window());
    window->window_ = sdlWindow;
    window->context_ = context;
    SDL_GL_GetDrawableSize(sdlWindow, &window->width_, &window->height_);
    Screen::SetSize(window->width_, window->height_);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11)
        window->x11Display_ = info.info.x11.display;
#endif
    SDL_StartTextInput();
    Application::SetPaused(false);  // a new window starts in front
    return window;
}

Window::~Window() {
    SDL_StopTextInput();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Application::SetPaused(false);  // whatever runs next runs in front
}

void Window::Present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
#if defined(SDL_VIDEO_DRIVER_X11)
    // A software-rendered frame is sent to the X server without waiting; when the server is
    // slower than we are, the frames queue up in this process without bound. One round trip
    // per frame keeps us at most a frame ahead.
    if (x11Display_) XSync(static_cast<Display*>(x11Display_), False);
#endif
}

bool Window::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event);
    return !closeRequested_;
}

void Window::HandleWindowEvent(uint8_t windowEvent) {
    if (windowEvent != SDL_WINDOWEVENT_SIZE_CHANGED) {
        HandleVisibility(windowEvent);
        return;
    }
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
    Screen::SetSize(width_, height_);
}

}  // namespace ff
