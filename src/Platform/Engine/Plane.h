#pragma once
// An infinite plane for dragging things on: where a ray from the camera meets it.
//
//   Plane floor(Vector3::Up(), {0, 1, 0});
//   float enter;
//   if (floor.Raycast(camera->ScreenPointToRay(touch), enter)) ray.GetPoint(enter) ...

#include <cmath>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Ray.h"

namespace ff {

struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0;       // from the origin along the normal: Dot(normal, p) + distance = 0

    Plane() = default;
    // Through `point`, facing `inNormal` (need not be unit length).
    Plane(Vector3 inNormal, Vector3 point)
        : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, point)) {}

    float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }

    // True with `enter` = distance along the normalised ray where it meets the plane. A ray
    // parallel to the plane, or one that meets it only behind its origin, misses (enter 0).
    bool Raycast(const Ray& ray, float& enter) const {
        const Vector3 direction = ray.direction.Normalized();
        const float along = Vector3::Dot(direction, normal);
        enter = 0;
        if (std::fabs(along) < 1e-6f) return false;
        const float t = -GetDistanceToPoint(ray.origin) / along;
        if (t < 0) return false;
        enter = t;
        return true;
    }
};

}  // namespace ff
