#pragma once
// A clickable UI element. A click is a press and a release of the first touch on the same
// button while it is interactable, enabled and active. Pointer-down and pointer-up listeners
// are told about every press and release on the button, interactable or not (touch gates
// such as a disabler rely on that).
//
// The button tints its target graphic (the Graphic on its object unless set) to show whether
// it is normal, pressed or not interactable.

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/Graphic.h"

namespace ff {

class Button : public Component {
  public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Interactable, enabled and its object active in the hierarchy.
    bool IsClickable() const;

    Event<>& onClick() { return onClick_; }
    Event<>& onPointerDown() { return onPointerDown_; }
    Event<>& onPointerUp() { return onPointerUp_; }

    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { target_ = graphic; }

    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsPressed() const { return pressed_; }

    // Called by the event system.
    void HandlePointerDown();
    void HandlePointerUp(bool releasedOverThis);
    // Runs the click listeners as a release over the button would (when clickable).
    void Click();

  protected:
    void Start() override { RefreshTint(); }
    void OnDisable() override;

  private:
    void RefreshTint();

    bool interactable_ = true;
    bool pressed_ = false;
    Handle<Graphic> target_;
    Event<> onClick_;
    Event<> onPointerDown_;
    Event<> onPointerUp_;
};

}  // namespace ff
