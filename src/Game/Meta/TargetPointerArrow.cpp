/*
 * Builds an arc through start, a computed middle and end, and lays dots for it. UpdateArrow sets
 * the curve's path and the dot spacing before Rebuild, then shows the dots' holder; Hide only
 * deactivates that holder.
 */
#include "Game/Meta/TargetPointerArrow.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kMiddleDepthOffset = 1.0f;  // the peak leans toward the attacker
constexpr float kSpacingPerDepth = 0.1f;
constexpr float kBaseSpacing = 1.25f;
}  // namespace

ff::Vector3 TargetPointerArrow::MiddlePoint(ff::Vector3 start, ff::Vector3 end, float peak) {
    // With the target behind the attacker end z < start z; std::clamp needs lo <= hi.
    const float lo = std::min(start.z, end.z);
    const float hi = std::max(start.z, end.z);
    // From z 0 to 8 the middle lies at 4 - 1 = 3; from 0 to 1 it would be -0.5 and is held at 0.
    const float z = std::clamp((start.z + end.z) / 2.0f - kMiddleDepthOffset, lo, hi);
    return {(start.x + end.x) / 2.0f, peak, z};
}

void TargetPointerArrow::UpdateArrow(ff::Vector3 startPosition, ff::Vector3 endPosition) {
    const ff::Vector3 middle = MiddlePoint(startPosition, endPosition, PeakValue);
    if (BezierCurve* curve = Curve.Get())
        curve->SetPath(BezierPath({startPosition, middle, endPosition}));
    PathDotPlacer* placer = Placer.Get();
    if (!placer) return;
    // A depth of 3 from start to middle gives 3 * 0.1 + 1.25 = 1.55.
    placer->Spacing = std::abs(middle.z - startPosition.z) * kSpacingPerDepth + kBaseSpacing;
    placer->Rebuild();
    if (ff::GameObject* holder = placer->Holder.Get()) holder->SetActive(true);
}

void TargetPointerArrow::Hide() {
    if (PathDotPlacer* placer = Placer.Get())
        if (ff::GameObject* holder = placer->Holder.Get()) holder->SetActive(false);
}
