#pragma once
// An open curve through a list of points: one cubic bezier segment between each pair of
// neighbours, its control points set so that the curve passes every point smoothly. The
// dot placer walks it at even spacing.

#include <vector>

#include "Platform/Engine/Engine.h"

class BezierPath {
  public:
    BezierPath() = default;
    // Two points or more; fewer make an empty path.
    explicit BezierPath(std::vector<ff::Vector3> points);

    bool IsEmpty() const { return samples_.size() < 2; }
    float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    // The point and the unit direction of travel `distance` units from the start (clamped).
    ff::Vector3 PointAtDistance(float distance) const;
    ff::Vector3 DirectionAtDistance(float distance) const;
    const std::vector<ff::Vector3>& Anchors() const { return anchors_; }

  private:
    size_t SegmentAt(float distance, float& t) const;
    std::vector<ff::Vector3> anchors_;
    std::vector<ff::Vector3> samples_;  // dense points along the curve
    std::vector<float> lengths_;        // distance from the start to each sample
};

// The curve object of the scene: holds the path that the dot placer walks.
class BezierCurve : public ff::Component {
  public:
    void SetPath(BezierPath path) { path_ = std::move(path); }
    const BezierPath& path() const { return path_; }

  private:
    BezierPath path_;
};

// Lays copies of a dot template along a curve, a dot every `spacing` units from the start,
// and puts the head template in place of the last dot (same position and rotation). The
// copies live under `Holder`.
class PathDotPlacer : public ff::Component {
  public:
    static constexpr float kMinSpacing = 0.1f;

    ff::Handle<BezierCurve> Curve;
    ff::PrefabRef DotTemplate;
    ff::PrefabRef HeadTemplate;
    ff::Handle<ff::GameObject> Holder;
    float Spacing = 1.0f;

    // Removes the old dots and places new ones.
    void Rebuild();
    size_t DotCount() const { return placed_.size(); }  // the head included

  private:
    std::vector<ff::Handle<ff::GameObject>> placed_;
};
