#pragma once
// Screen widgets the scene builders share: a rectangle, a label, a button with its label, and
// the canvas they sit on. Sizes and positions are in canvas units of the 1080 x 1920 reference
// screen; `anchor` is the point of the parent the position is measured from (0..1 per axis).

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Game/Meta/GameText.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

namespace ff::app {

// The player's text for `key`, English when no language file has it; "{0}" in it takes the
// first argument, and so on.
inline std::string Tr(std::string_view key, std::string_view english) {
    return GameText::Get(key, english);
}
inline std::string Tr(std::string_view key, std::string_view english,
                      std::initializer_list<std::string_view> arguments) {
    return GameText::Get(key, english, arguments);
}

// A full-screen canvas at the root of the scene.
GameObject* MakeCanvas(Scene& scene, const std::string& name = "Canvas");

// The canvas above the bottom banner strip, where the game's screens sit so that the banner
// never covers a button; full-screen backgrounds may stay on the canvas itself.
GameObject* MakeBannerSafeArea(Scene& scene, GameObject* canvas);
// Stretches a full-screen rectangle made inside the safe area down over the banner strip.
void CoverBannerStrip(RectTransform& rect);

RectTransform* MakeRect(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                        Vector2 position, Vector2 size);

// Its font shrinks where the words would not fit the box.
Text* MakeLabel(Scene& scene, const std::string& name, GameObject* parent, const std::string& text,
                Vector2 anchor, Vector2 position, Vector2 size, float fontSize);

struct ButtonDef {
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{300, 130};  // canvas units
    Color color = Color::FromHex(0xF2C14E);
    Color labelColor = Color::FromHex(0x2B2B2B);
    float fontSize = 52;    // canvas units per line
    std::string labelName;  // the label child's name; empty: the button's name + " Label"
};

// A button with its label as a child; `onClick` may be empty.
Button* MakeButton(Scene& scene, const std::string& name, GameObject* parent,
                   const std::string& label, const ButtonDef& def,
                   std::function<void()> onClick = {});

}  // namespace ff::app
