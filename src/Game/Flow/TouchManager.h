#pragma once
// Samples the first touch once per frame and hands the record to the stage that listens.
// `isActive` closes the whole dispatch while the finger is on a gating screen button.

#include <optional>

#include "Game/Flow/SceneSingleton.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"

namespace TovinTools {

class TouchManager : public ff::Component, public SceneSingleton<TouchManager> {
  public:
    TouchInput _touch;
    bool isActive = true;
    TouchEvent onTouchBegan;
    TouchEvent onTouchMoved;
    TouchEvent onTouchEnded;
    ff::Event<> OnTouch;  // after onTouchBegan

    // Empties the three touch lists: every listener goes, not only the caller's.
    void ClearTouchListeners();

    // One frame's sampling and dispatch for the platform's first touch (none = no touch).
    void Step(const std::optional<ff::Touch>& firstTouch);

  protected:
    void Awake() override { RegisterInstance(this); }
    void Update() override;

  private:
    ff::Vector2 ScreenToWorld(ff::Vector2 screen) const;
    void Sample(const std::optional<ff::Touch>& firstTouch);
    void Dispatch();

    // Whether the current touch's start went out. A touch that began on a gating button is
    // withheld to its end: reported when the gate reopens, its end would carry the previous
    // touch's positions and act on whatever lies under them (a figure tapped before).
    bool startReported_ = false;
};

// On a screen button: pressing it closes the touch gate, releasing it opens it again. It
// listens to the button on its own object from Awake on, so adding it is all a button needs;
// the UI event system reports presses at input sampling, before TouchManager's Update.
class UIButtonTouchDisabler : public ff::Component {
  public:
    void OnPointerDown();
    void OnPointerUp();

  protected:
    void Awake() override;

  private:
    ff::Connection down_;
    ff::Connection up_;
};

}  // namespace TovinTools
