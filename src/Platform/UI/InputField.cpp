/*
 * Holds a one-line UTF-8 string and keeps two labels and the event system's focus in step with it.
 * Typing and erasing each build a new string and hand it to SetText, which applies the limit,
 * refreshes the labels and fires the change event only if the result differs.
 */
#include "Platform/UI/InputField.h"

#include "Platform/Render/Font.h"
#include "Platform/UI/EventSystem.h"

namespace ff {

namespace {
// Byte length of the first `limit` code points of `text`.
size_t PrefixOfCodepoints(std::string_view text, int limit) {
    size_t i = 0;
    for (int n = 0; n < limit && i < text.size(); ++n) NextCodepoint(text, i);
    return i;
}
int CountCodepoints(std::string_view text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++n) NextCodepoint(text, i);
    return n;
}
}  // namespace

void InputField::SetText(std::string text) {
    if (characterLimit_ > 0) text.resize(PrefixOfCodepoints(text, characterLimit_));
    if (text == text_) return;
    text_ = std::move(text);
    RefreshLabels();
    onValueChanged_.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    // SetText receives a copy, so a lower limit cuts it and the comparison with the old text still
    // sees the change.
    SetText(text_);
}

void InputField::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable) DeactivateInputField();
}

void InputField::ActivateInputField() {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    focused_ = true;
    if (EventSystem::Current().focusedField() != this) EventSystem::Current().SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before calling out, so a nested call returns at the check above and onEndEdit fires
    // once.
    focused_ = false;
    if (EventSystem::Current().focusedField() == this) EventSystem::Current().SetFocus(nullptr);
    onEndEdit_.Invoke(text_);
}

void InputField::InsertText(std::string_view utf8) {
    if (!focused_) return;
    std::string clean;
    for (char c : utf8)
        if (c != '\n' && c != '\r') clean += c;  // one line only
    if (characterLimit_ > 0) {
        // With a limit of 10 and 8 code points held, room is 2 and a five-letter paste keeps its
        // first two.
        int room = characterLimit_ - CountCodepoints(text_);
        if (room <= 0) return;
        clean.resize(PrefixOfCodepoints(clean, room));
    }
    SetText(text_ + clean);
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    size_t end = text_.size() - 1;
    // Step back over continuation bytes so a whole code point goes.
    while (end > 0 && (static_cast<uint8_t>(text_[end]) & 0xC0) == 0x80) --end;
    SetText(text_.substr(0, end));
}

void InputField::RefreshLabels() {
    if (Text* t = textComponent_.Get()) t->SetText(text_);
    if (Text* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

}  // namespace ff
