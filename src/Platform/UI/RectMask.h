#pragma once
// Clips the drawing and the pointer hits of everything under its object to the object's
// rectangle: the viewport of a scrolling list. Masks nest (the clip is their intersection).

#include "Platform/Engine/Component.h"

namespace ff {

class RectMask : public Component {};

}  // namespace ff
