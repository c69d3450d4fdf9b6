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

void Window::HandleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    auto* sdlWindow = static_cast<SDL_Window*>(window_);
    // Mouse coordinates are in window points; the drawable may have more pixels (high DPI).
    auto toScreen = [&](int x, int y) {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        float sx = w > 0 ? static_cast<float>(width_) / w : 1.0f;
        float sy = h > 0 ? static_cast<float>(height_) / h : 1.0f;
        return Input::FromTopLeft({x * sx, y * sy}, height_);
    };
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            Application::Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                Input::InjectMouseDown(toScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                Input::InjectMouseUp(toScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::InjectMouseMove(toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger coordinates are 0..1 of the window, top-left origin.
            Vector2 p{e.tfinger.x * width_, (1.0f - e.tfinger.y) * height_};
            PointerAction action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                   : e.type == SDL_FINGERUP ? PointerAction::Up
                                                            : PointerAction::Move;
            Input::InjectTouch(static_cast<int64_t>(e.tfinger.fingerId), action, p);
            break;
        }
        case SDL_TEXTINPUT:
            EventSystem::Current().SubmitText(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_BACKSPACE)
                EventSystem::Current().SubmitKey(UIKey::Backspace);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                EventSystem::Current().SubmitKey(UIKey::Return);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(sdlWindow, &width_, &height_);
                Screen::SetSize(width_, height_);
            } else {
                HandleVisibility(e.window.event);
            }
            break;
        default:
            break;
    }
}

// A window in the background stands for an app that left the screen: the game hears it as a
// pause, and comes back when the window is in front and has the focus again.
void Window::HandleVisibility(uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            Input::CancelAll();  // the release would go to another window
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
        default:
            return;
    }
    Application::SetPaused(minimized_ || !focused_);
}

}  // namespace ff
