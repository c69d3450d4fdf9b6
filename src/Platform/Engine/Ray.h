#pragma once
// A half line in world space, as cameras make from screen points and raycasts take.

#include "Platform/Engine/Math.h"

namespace ff {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  // need not be unit length; raycasts normalise it

    constexpr Ray() = default;
    constexpr Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_) {}

    // The point `distance` world units along the normalised direction.
    Vector3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

}  // namespace ff
