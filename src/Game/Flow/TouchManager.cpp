/*
 * Turns the platform's first touch into one phase report per frame. Update picks the touch, Step
 * checks the gate, Sample updates the shared record and Dispatch sends a copy of it to the list
 * that fits its phase. startReported_ links the frames: a touch's moves and end go out only after
 * its start did. The button component works from outside, switching isActive on press and release.
 */
#include "Game/Flow/TouchManager.h"

#include "Platform/Render/Camera.h"
#include "Platform/UI/Button.h"

namespace TovinTools {

void TouchManager::Update() {
    std::optional<ff::Touch> first;
    if (ff::Input::TouchCount() > 0) first = ff::Input::GetTouch(0);
    Step(first);
}

void TouchManager::Step(const std::optional<ff::Touch>& firstTouch) {
    if (!isActive) {
        // A start seen while the gate is closed marks the touch as withheld, so Sample drops its
        // later moves and its end even if the gate opens midway.
        if (firstTouch && firstTouch->phase == ff::TouchPhase::Began) startReported_ = false;
        return;
    }
    Sample(firstTouch);
    Dispatch();
}

// OnTouch keeps its listeners.
void TouchManager::ClearTouchListeners() {
    onTouchBegan.RemoveAllListeners();
    onTouchMoved.RemoveAllListeners();
    onTouchEnded.RemoveAllListeners();
}

ff::Vector2 TouchManager::ScreenToWorld(ff::Vector2 screen) const {
    ff::Camera* camera = ff::Camera::main();
    // Without a main camera the pixel position passes through as the world position.
    if (!camera) return screen;
    ff::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {world.x, world.y};
}

void TouchManager::Sample(const std::optional<ff::Touch>& firstTouch) {
    using Phase = TouchInput::TouchPhase;
    if (!firstTouch) {
        _touch.Phase = Phase::NotActive;
        return;
    }
    if (firstTouch->phase != ff::TouchPhase::Began && !startReported_) {
        _touch.Phase = Phase::NotActive;
        return;
    }
    const ff::Vector2 screen = firstTouch->position;
    const ff::Vector2 world = ScreenToWorld(screen);
    switch (firstTouch->phase) {
        case ff::TouchPhase::Began:
            startReported_ = true;
            _touch.Phase = Phase::Started;
            _touch.FirstScreenPosition = _touch.ScreenPosition = screen;
            _touch.FirstWorldPosition = _touch.WorldPosition = world;
            break;
        case ff::TouchPhase::Moved:
        case ff::TouchPhase::Stationary:
            _touch.Phase = Phase::Moved;
            // The deltas need the old positions, so they come before the overwrite: a move from x
            // 100 to 130 gives 30, in the other order it would give 0.
            _touch.DeltaScreenPosition = screen - _touch.ScreenPosition;
            _touch.DeltaWorldPosition = world - _touch.WorldPosition;
            _touch.ScreenPosition = screen;
            _touch.WorldPosition = world;
            break;
        case ff::TouchPhase::Ended:
        case ff::TouchPhase::Canceled:
            // The positions stay those of the last reported start or move.
            startReported_ = false;
            _touch.Phase = Phase::Ended;
            break;
    }
}

void TouchManager::Dispatch() {
    using Phase = TouchInput::TouchPhase;
    const TouchInput copy = _touch;
    switch (copy.Phase) {
        case Phase::Started:
            onTouchBegan.Invoke(copy);
            OnTouch.Invoke();
            break;
        case Phase::Moved:
            onTouchMoved.Invoke(copy);
            break;
        case Phase::Ended:
            onTouchEnded.Invoke(copy);
            break;
        case Phase::NotActive:
            break;
    }
}

void UIButtonTouchDisabler::Awake() {
    auto* button = GetComponent<ff::Button>();
    if (!button) {
        ff::Debug::LogWarning("UIButtonTouchDisabler on \"" + gameObject()->name() +
                              "\" has no Button beside it; it gates nothing");
        return;
    }
    // Pointer events reach a pressed button even after it was hidden, so the gate listens for
    // its whole life and never misses the release.
    down_ = button->onPointerDown().Subscribe([this] { OnPointerDown(); });
    up_ = button->onPointerUp().Subscribe([this] { OnPointerUp(); });
}

void UIButtonTouchDisabler::OnPointerDown() {
    if (TouchManager* touch = TouchManager::Instance()) touch->isActive = false;
}

// Opening the gate does not send the button's own touch to the stage: its start was withheld, so
// its end samples as NotActive.
void UIButtonTouchDisabler::OnPointerUp() {
    if (TouchManager* touch = TouchManager::Instance()) touch->isActive = true;
}

}  // namespace TovinTools
