#pragma once
// The dotted aiming arc of the fight: from the attacker over a peak to the target.

#include "Game/Meta/BezierPath.h"
#include "Platform/Engine/Engine.h"

class TargetPointerArrow : public ff::Component {
  public:
    ff::Handle<BezierCurve> Curve;
    ff::Handle<PathDotPlacer> Placer;
    float PeakValue = 4.0f;  // absolute height of the arc's middle point

    void UpdateArrow(ff::Vector3 startPosition, ff::Vector3 endPosition);
    void Hide();

    // The arc's middle point for these ends; the depth stays between the two ends whichever
    // lies nearer, so a target behind the attacker gives a valid arc too.
    static ff::Vector3 MiddlePoint(ff::Vector3 start, ff::Vector3 end, float peak);
};
