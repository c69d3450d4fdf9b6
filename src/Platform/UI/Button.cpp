/*
 * Turns pointer presses and releases into button state, tint and listener calls. A press records
 * whether the button was clickable, and the matching release reads that record to decide on a
 * click.
 */
#include "Platform/UI/Button.h"

#include "Platform/Engine/GameObject.h"

namespace ff {

void Button::SetInteractable(bool interactable) {
    interactable_ = interactable;
    // Making the button interactable again before the release does not restore the press, so that
    // release cannot click.
    if (!interactable) pressed_ = false;
    RefreshTint();
}

bool Button::IsClickable() const {
    return interactable_ && IsActiveAndEnabled();
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = target_.Get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Button::HandlePointerDown() {
    pressed_ = IsClickable();
    onPointerDown_.Invoke();
    RefreshTint();
}

void Button::HandlePointerUp(bool releasedOverThis) {
    // Kept for the click test below, because listeners must already see IsPressed() as false.
    bool wasPressed = pressed_;
    pressed_ = false;
    onPointerUp_.Invoke();
    RefreshTint();
    // A press that began while the button could not be clicked never becomes a click.
    if (wasPressed && releasedOverThis && IsClickable()) onClick_.Invoke();
}

void Button::Click() {
    if (IsClickable()) onClick_.Invoke();
}

void Button::OnDisable() {
    pressed_ = false;
    RefreshTint();
}

void Button::RefreshTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    g->SetTint(!interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

}  // namespace ff
