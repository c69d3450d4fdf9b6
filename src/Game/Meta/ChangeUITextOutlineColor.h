#pragma once
// Gives a screen text its outline at start: outline colour and width on the text, and the
// matching underlay on the text's font material.

#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

class ChangeUITextOutlineColor : public ff::Component {
  public:
    ff::Color OutlineColor = ff::Color::Black();
    ff::Handle<ff::Text> text;  // the text on the same object, taken at start
    bool Bold = false;

    static constexpr float kBoldOutlineWidth = 0.25f;
    static constexpr float kOutlineWidth = 0.2f;
    static constexpr float kUnderlayDilate = 0.2f;

  protected:
    void Start() override;
};
