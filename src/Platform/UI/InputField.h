#pragma once
// A one-line text entry. A click on it gives it the keyboard focus; typed text goes to the
// focused field through the event system (the window forwards keyboard text, tests call
// `EventSystem::SubmitText`). Return or a click elsewhere ends editing.
//
// The field shows its text through `textComponent` and, while empty, `placeholder`.

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Object.h"
#include "Platform/UI/Graphic.h"

namespace ff {

class InputField : public Component {
  public:
    const std::string& text() const { return text_; }
    // Cut to `characterLimit`; fires onValueChanged when the text changes.
    void SetText(std::string text);
    // Code points; 0 = no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);

    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* text) { textComponent_ = text; }
    Text* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Text* text) { placeholder_ = text; }

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();    // takes the focus (when interactable)
    void DeactivateInputField();  // ends editing; fires onEndEdit when it was focused

    // Called by the event system while focused.
    void InsertText(std::string_view utf8);
    void Backspace();

  protected:
    void OnDisable() override { DeactivateInputField(); }
    void LateUpdate() override { RefreshLabels(); }

  private:
    void RefreshLabels();

    std::string text_;
    int characterLimit_ = 0;
    bool interactable_ = true;
    bool focused_ = false;
    Handle<Text> textComponent_;
    Handle<Text> placeholder_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
};

}  // namespace ff
