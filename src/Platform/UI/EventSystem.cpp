/*
 * Turns the first touch into down, move and up events and routes them, with typed text, to buttons
 * and input fields. The per-frame sample feeds ProcessPointer, where a down picks the button and
 * the focus and an up goes to the button picked then, wherever the pointer is by that time. Both
 * run a layout pass before hit testing, and the hit test walks the canvases in draw order and
 * reverses the result.
 */
#include "Platform/UI/EventSystem.h"

#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UIRoot.h"

namespace ff {

EventSystem& EventSystem::Current() {
    static EventSystem system;
    return system;
}

Connection EventSystem::Install(Engine& engine) {
    return engine.AddSystem(FrameStage::SampleInput, [] { Current().SampleFromInput(); });
}

void EventSystem::SampleFromInput() {
    if (Input::TouchCount() == 0) {
        pointer_ = Input::MousePosition();
        pointerKnown_ = true;
        // The touch went away without an end we saw: release what it pressed.
        if (pointerDown_) ProcessPointer(PointerEventKind::Up, pointer_);
        return;
    }
    Touch t = Input::GetTouch(0);
    switch (t.phase) {
        case TouchPhase::Began:
            // A new touch while the last one still counts as down: release the old press at its
            // last position, or its button would never get a pointer-up.
            if (pointerDown_) ProcessPointer(PointerEventKind::Up, pointer_);
            ProcessPointer(PointerEventKind::Down, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            ProcessPointer(PointerEventKind::Move, t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            ProcessPointer(PointerEventKind::Up, t.position);
            break;
    }
}

void EventSystem::ProcessPointer(PointerEventKind kind, Vector2 p) {
    pointer_ = p;
    pointerKnown_ = true;
    switch (kind) {
        case PointerEventKind::Down: {
            pointerDown_ = true;
            // The hit test compares against screen rectangles, so pending layout has to be applied
            // first.
            LayoutAllCanvases();
            GameObject* top = RaycastTop(p);
            InputField* field = top ? top->GetComponentInParent<InputField>() : nullptr;
            // A press anywhere but on the focused field ends editing, whether it lands on empty
            // space or on a field that is not interactable. Pressing the focused field again
            // changes nothing.
            if (field != focused_.Get()) SetFocus(field && field->interactable() ? field : nullptr);
            Button* button = top ? top->GetComponentInParent<Button>() : nullptr;
            // Stored even when the button is not clickable, since its pointer-up listeners must
            // hear the release too.
            pressed_ = button;
            if (button) button->HandlePointerDown();
            break;
        }
        case PointerEventKind::Move:
            break;
        case PointerEventKind::Up: {
            // An up without a down is ignored, for example when Reset() ran while the touch was
            // held.
            if (!pointerDown_) break;
            pointerDown_ = false;
            Button* button = pressed_.Get();
            pressed_.Reset();
            if (!button) break;
            LayoutAllCanvases();
            GameObject* top = RaycastTop(p);
            // Compares buttons, not hit objects, so a press on a button's label and a release on
            // its background still match.
            bool over = top && top->GetComponentInParent<Button>() == button;
            button->HandlePointerUp(over);
            break;
        }
    }
}

void EventSystem::SubmitText(std::string_view utf8) {
    if (InputField* field = focused_.Get()) field->InsertText(utf8);
}

void EventSystem::SubmitKey(UIKey key) {
    InputField* field = focused_.Get();
    if (!field) return;
    if (key == UIKey::Backspace) field->Backspace();
    if (key == UIKey::Return) SetFocus(nullptr);
}

InputField* EventSystem::focusedField() const {
    return focused_.Get();
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field) return;
    // Set before the two calls below, so code they run that asks for the focused field gets the
    // new one.
    focused_ = field;
    if (old) old->DeactivateInputField();
    if (field) field->ActivateInputField();
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<GameObject*> hits;
    for (Canvas* canvas : Canvas::AllCanvases())
        internal::WalkCanvas(
            *canvas, [&](GameObject& object, std::span<Graphic* const> graphics, const Rect* clip) {
                if (clip && !clip->Contains(p)) return;  // scrolled out of its viewport
                for (Graphic* g : graphics) {
                    if (!g->enabled() || !g->raycastTarget()) continue;
                    RectTransform* rt = g->rectTransform();
                    if (rt && rt->ScreenRect().Contains(p)) {
                        hits.push_back(&object);
                        // One matching graphic is enough; going on could list the same object
                        // twice.
                        break;
                    }
                }
            });
    // Drawn later = on top.
    return {hits.rbegin(), hits.rend()};
}

GameObject* EventSystem::RaycastTop(Vector2 p) const {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI() const {
    Vector2 p = pointerKnown_ ? pointer_ : Input::MousePosition();
    // A current touch overrides the stored pointer, which may date from the last sample.
    if (Input::TouchCount() > 0) p = Input::GetTouch(0).position;
    return IsPointerOverUI(p);
}

void EventSystem::Reset() {
    // Drops the state silently: the button gets no pointer-up and the field is not deactivated.
    pressed_.Reset();
    focused_.Reset();
    pointer_ = {-1, -1};
    pointerKnown_ = false;
    pointerDown_ = false;
}

}  // namespace ff
