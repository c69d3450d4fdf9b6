/*
 * Turns anchor points into a curve that can be walked by distance. The constructor flattens each
 * bezier segment into short straight pieces and records the running length at each sample;
 * SegmentAt searches those lengths, and the point and direction queries build on its result.
 * Rebuild uses both queries to place dots, so the curve needs its path before that call.
 */
#include "Game/Meta/BezierPath.h"

#include <algorithm>

namespace {
constexpr int kSamplesPerSegment = 32;

ff::Vector3 Cubic(ff::Vector3 a, ff::Vector3 b, ff::Vector3 c, ff::Vector3 d, float t) {
    const float u = 1.0f - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}
}  // namespace

BezierPath::BezierPath(std::vector<ff::Vector3> points) : anchors_(std::move(points)) {
    if (anchors_.size() < 2) return;
    const size_t n = anchors_.size();
    samples_.push_back(anchors_.front());
    lengths_.push_back(0.0f);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Catmull-Rom tangents, ends repeated: the curve passes through every anchor.
        const ff::Vector3 p0 = anchors_[i == 0 ? 0 : i - 1];
        const ff::Vector3 p1 = anchors_[i];
        const ff::Vector3 p2 = anchors_[i + 1];
        const ff::Vector3 p3 = anchors_[std::min(i + 2, n - 1)];
        // With just two anchors, at x 0 and 6, the repeated ends give c1 = 1 and c2 = 5, and the
        // curve is at 3 halfway.
        const ff::Vector3 c1 = p1 + (p2 - p0) / 6.0f;
        const ff::Vector3 c2 = p2 - (p3 - p1) / 6.0f;
        for (int s = 1; s <= kSamplesPerSegment; ++s) {
            const ff::Vector3 point =
                Cubic(p1, c1, c2, p2, static_cast<float>(s) / kSamplesPerSegment);
            lengths_.push_back(lengths_.back() + ff::Vector3::Distance(samples_.back(), point));
            samples_.push_back(point);
        }
    }
}

// Needs at least two samples, since size() - 2 would wrap below that; both callers check IsEmpty
// first. With lengths 0, 2, 5 a distance of 3 gives piece 1 and t = 1/3.
size_t BezierPath::SegmentAt(float distance, float& t) const {
    distance = std::clamp(distance, 0.0f, Length());
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    size_t i = it == lengths_.begin() ? 0 : static_cast<size_t>(it - lengths_.begin()) - 1;
    // At the full length the search lands on the last sample, which starts no piece, so the index
    // steps back one.
    i = std::min(i, samples_.size() - 2);
    const float span = lengths_[i + 1] - lengths_[i];
    t = span > 1e-6f ? (distance - lengths_[i]) / span : 0.0f;
    return i;
}

ff::Vector3 BezierPath::PointAtDistance(float distance) const {
    if (IsEmpty()) return anchors_.empty() ? ff::Vector3{} : anchors_.front();
    float t = 0;
    size_t i = SegmentAt(distance, t);
    return ff::Vector3::Lerp(samples_[i], samples_[i + 1], t);
}

ff::Vector3 BezierPath::DirectionAtDistance(float distance) const {
    if (IsEmpty()) return ff::Vector3::Forward();
    float t = 0;
    size_t i = SegmentAt(distance, t);
    const ff::Vector3 d = (samples_[i + 1] - samples_[i]).Normalized();
    return d.SqrLength() > 0 ? d : ff::Vector3::Forward();
}

void PathDotPlacer::Rebuild() {
    for (auto& dot : placed_)
        if (dot) ff::Destroy(dot.Get());
    placed_.clear();
    BezierCurve* curve = Curve.Get();
    if (!curve || curve->path().IsEmpty() || !DotTemplate) return;

    const BezierPath& path = curve->path();
    // A spacing of zero or less would keep the loop below from ever ending.
    const float spacing = std::max(Spacing, kMinSpacing);
    ff::GameObject* holder = Holder.Get();
    // The small slack keeps a dot on the very end despite rounding in the summed distance. Length
    // 2.5 with spacing 1 gives dots at 0, 1 and 2, so the head stands at 2.
    for (float d = 0.0f; d <= path.Length() + 1e-4f; d += spacing) {
        const ff::Vector3 position = path.PointAtDistance(d);
        const ff::Quaternion rotation = ff::Quaternion::LookRotation(path.DirectionAtDistance(d));
        placed_.push_back(ff::Instantiate(*DotTemplate, holder, position, rotation));
    }
    if (placed_.empty() || !HeadTemplate) return;
    ff::GameObject* last = placed_.back().Get();
    const ff::Vector3 position = last->transform().position();
    const ff::Quaternion rotation = last->transform().rotation();
    ff::Destroy(last);
    placed_.back() = ff::Instantiate(*HeadTemplate, holder, position, rotation);
}
