#pragma once
// The one-finger touch record that the stages receive, by copy.

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"

namespace TovinTools {

struct TouchInput {
    enum class TouchPhase { Started = 0, Moved = 1, Ended = 2, NotActive = 3 };

    ff::Vector2 FirstWorldPosition;
    ff::Vector2 WorldPosition;
    ff::Vector2 FirstScreenPosition;  // pixels, bottom-left origin
    ff::Vector2 ScreenPosition;
    ff::Vector2 DeltaScreenPosition;  // since the previous sampled frame
    ff::Vector2 DeltaWorldPosition;
    TouchPhase Phase = TouchPhase::NotActive;
};

using TouchEvent = ff::Event<TouchInput>;

}  // namespace TovinTools
