// The window's events as the game hears them, the same for the desktop and the page: the left
// mouse button and real fingers as touches, text and keys for the focused field, and the
// window leaving the screen as a pause. What a target does with a change of size is its own
// (Window.cpp, Window.web.cpp).

#include <SDL.h>

#include "Platform/Engine/Application.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/Window/Window.h"

namespace ff {

void Window::HandleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    auto* sdlWindow = static_cast<SDL_Window*>(window_);
    // Mouse coordinates are in window points; the drawable (a high-DPI screen, the page's
    // canvas) may have more pixels.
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
            HandleWindowEvent(e.window.event);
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
