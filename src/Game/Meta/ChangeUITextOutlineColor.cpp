/*
 * Styles the text component on its own object once at start, giving outline and underlay the same
 * colour; without a text it logs a warning and changes nothing.
 */
#include "Game/Meta/ChangeUITextOutlineColor.h"

void ChangeUITextOutlineColor::Start() {
    text = GetComponent<ff::Text>();
    ff::Text* label = text.Get();
    if (!label) {
        ff::Debug::LogWarning("ChangeUITextOutlineColor on '" + gameObject()->name() +
                              "': the object has no text to outline");
        return;
    }
    label->SetOutlineColor(OutlineColor);
    label->SetOutlineWidth(Bold ? kBoldOutlineWidth : kOutlineWidth);
    ff::Material& font = label->fontMaterial();
    font.SetColor("_UnderlayColor", OutlineColor);
    font.SetFloat("_UnderlayDilate", kUnderlayDilate);
}
