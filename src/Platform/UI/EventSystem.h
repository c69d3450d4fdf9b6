#pragma once
// Routes the pointer (the first touch) and keyboard text to the UI, and answers the
// pointer-over-UI test. One per process, main thread only.
//
// `Install` reads `Input`'s first touch each frame at SampleInput (install it after Input so
// it sees this frame's touch). Tests without the touch source call `ProcessPointer` directly;
// either way the same model decides clicks.

#include <string_view>
#include <vector>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"

namespace ff {

class Engine;
class GameObject;
class Button;
class InputField;
class RectTransform;

enum class PointerEventKind {
    Down,  // the first touch began
    Move,  // it moved or stayed down
    Up,    // it ended (or was cancelled)
};

enum class UIKey {
    Backspace,  // deletes the code point before the end of the text
    Return,     // ends editing
};

class EventSystem {
  public:
    static EventSystem& Current();

    [[nodiscard]] static Connection Install(Engine& engine);

    // Feeds one pointer event (screen pixels, bottom-left origin).
    void ProcessPointer(PointerEventKind kind, Vector2 screenPosition);
    // Reads the first touch from Input and forwards it (what Install runs each frame).
    void SampleFromInput();

    void SubmitText(std::string_view utf8);
    void SubmitKey(UIKey key);

    // The topmost raycast-target element under the point, or null. Elements of a later
    // canvas, and later in a canvas' depth-first order, lie on top.
    GameObject* RaycastTop(Vector2 screenPosition) const;
    std::vector<GameObject*> RaycastAll(Vector2 screenPosition) const;  // topmost first
    // True when a UI element is under the current pointer (the first touch, else the mouse).
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(Vector2 screenPosition) const {
        return RaycastTop(screenPosition) != nullptr;
    }

    InputField* focusedField() const;
    void SetFocus(InputField* field);

    // Forgets the pressed button, the focus and the pointer (tests, scene loads).
    void Reset();

  private:
    Handle<Button> pressed_;
    Handle<InputField> focused_;
    Vector2 pointer_{-1, -1};
    bool pointerKnown_ = false;
    bool pointerDown_ = false;
};

// Lays out every canvas (vertical layouts) now; the UI passes call it themselves.
void LayoutAllCanvases();

}  // namespace ff
