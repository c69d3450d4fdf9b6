#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/Window/Window.h"

// The page's canvas as the window: SDL2 on a WebGL 2 context. The canvas fills the page's
// stage element (index.html lays it out: the whole screen of a phone in portrait, a portrait
// column elsewhere) at the device's pixel ratio, and follows it when it changes size. One
// finger is the touch, as the left mouse button is; both arrive through SDL's handlers of the
// browser's own events.

namespace ff {

namespace {
constexpr const char* kCanvas = "#canvas";

// Gives the page back to the browser until its next animation frame: the frame just drawn is
// shown then, and the input that arrived meanwhile is queued for the next one. A page whose
// frames need no pacing (the bot, which steps the game clock itself; Module.figforgeUnpaced)
// only lets the browser's queued work run and goes on; the browser still shows a frame at its
// own rate.
// clang-format off
EM_ASYNC_JS(void, WaitForNextFrame, (), {
    if (Module.figforgeUnpaced) {
        if (!Module.figforgeTurn) {
            var channel = new MessageChannel();
            Module.figforgeTurn = function(resolve) {
                channel.port1.onmessage = function() { resolve(); };
                channel.port2.postMessage(0);
            };
        }
        await new Promise(Module.figforgeTurn);
        return;
    }
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});
// clang-format on

// The stage's size in device pixels (its CSS size times the pixel ratio), at least 1 x 1.
void StagePixels(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) !=
        EMSCRIPTEN_RESULT_SUCCESS)
        cssWidth = cssHeight = 0;
    const double ratio = emscripten_get_device_pixel_ratio();
    width = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
    height = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
}

// The drawing buffer follows the canvas's CSS box (rotation, a resized window, a new zoom).
void FollowStageSize(int& width, int& height) {
    int stageWidth = 0, stageHeight = 0;
    StagePixels(stageWidth, stageHeight);
    if (stageWidth == width && stageHeight == height) return;
    emscripten_set_canvas_element_size(kCanvas, stageWidth, stageHeight);
    width = stageWidth;
    height = stageHeight;
    Screen::SetSize(width, height);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // A real touch must not also arrive as a mouse click (it would be two pointers).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keys stay with the page (its text field, the browser's own shortcuts) unless the canvas
    // has the focus.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, kCanvas);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogWarning(std::string("Window: the page's canvas cannot be used (") +
                          SDL_GetError() + "); running headless");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* sdlWindow =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_OPENGL);
    if (!sdlWindow) {
        Debug::LogWarning(std::string("Window: cannot open the canvas (") + SDL_GetError() +
                          "); running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        Debug::LogWarning(std::string("Window: no WebGL 2 context (") + SDL_GetError() +
                          "); running headless");
        SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(sdlWindow, context);
    std::unique_ptr<Window> window(new Window());
    window->window_ = sdlWindow;
    window->context_ = context;
    window->x11Display_ = nullptr;  // a page has no X connection to wait on
    // SDL sized the canvas and its CSS box by the options; the page's layout decides instead.
    EM_ASM(
        {
            var canvas = document.querySelector(UTF8ToString($0));
            if (canvas) {
                canvas.style.width = "";
                canvas.style.height = "";
            }
        },
        kCanvas);
    FollowStageSize(window->width_, window->height_);
    SDL_StartTextInput();
    Application::SetPaused(false);
    return window;
}

Window::~Window() {
    SDL_StopTextInput();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Application::SetPaused(false);
}

void Window::Present() {
    WaitForNextFrame();
}

bool Window::PumpEvents() {
    FollowStageSize(width_, height_);
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event);
    return !closeRequested_;
}

// The canvas follows the page's stage once a frame (PumpEvents); only the visibility is left.
void Window::HandleWindowEvent(uint8_t windowEvent) {
    HandleVisibility(windowEvent);
}

}  // namespace ff
