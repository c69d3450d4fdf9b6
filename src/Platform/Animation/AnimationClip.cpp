/*
 * Stores the curves and events of a clip and answers two questions about them: what value a curve
 * has at a time, and which events a stretch of play time passed. The Add methods find or create
 * the curve for a path and property, then hand it the key. Each curve keeps its key times and
 * values in parallel vectors, sorted by time, which lets sampling use a binary search.
 * CollectEvents works on unwrapped play time and repeats the event list once for each loop.
 */
#include "Platform/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace ff {

// ---------------------------------------------------------------------------------------
// TransformCurve
// ---------------------------------------------------------------------------------------

size_t TransformCurve::InsertTime(float time) {
    // Finds the first key at or after the time. An equal time returns the existing slot, so times
    // stay distinct and the caller overwrites the old value. With keys at 0 and 1, a time of 0.5
    // gets index 1.
    auto it = std::lower_bound(times_.begin(), times_.end(), time);
    size_t index = static_cast<size_t>(it - times_.begin());
    if (it != times_.end() && *it == time) return index;
    times_.insert(it, time);
    // Only the value vector that fits the property grows, in step with times_. Sampling indexes it
    // by positions found in times_, so the two must keep the same length.
    if (property_ == AnimatedProperty::LocalRotation)
        rotations_.insert(rotations_.begin() + static_cast<std::ptrdiff_t>(index), Quaternion{});
    else
        vectors_.insert(vectors_.begin() + static_cast<std::ptrdiff_t>(index), Vector3{});
    return index;
}

// On a rotation curve the vector is taken as Euler angles and converted, since such a curve keeps
// no vector keys.
void TransformCurve::AddKey(float time, Vector3 value) {
    if (property_ == AnimatedProperty::LocalRotation) {
        AddKey(time, Quaternion::Euler(value));
        return;
    }
    vectors_[InsertTime(time)] = value;
}

void TransformCurve::AddKey(float time, Quaternion value) {
    // Without this return the new slot would go into vectors_, and the write below would index
    // rotations_ out of range.
    if (property_ != AnimatedProperty::LocalRotation) return;  // not a rotation curve
    rotations_[InsertTime(time)] = value.Normalized();
}

// Needs at least one key, which both callers check first. Finds the first key strictly after the
// time and steps back one: with linear keys at 0, 1 and 3, time 1.5 gives index 1 and t = 0.5 / 2
// = 0.25. A time exactly on a key gives that key with t 0.
void TransformCurve::Locate(float time, size_t& index, float& t) const {
    auto it = std::upper_bound(times_.begin(), times_.end(), time);
    if (it == times_.begin()) {
        index = 0;
        t = 0;
        return;
    }
    if (it == times_.end()) {
        index = times_.size() - 1;
        t = 0;
        return;
    }
    index = static_cast<size_t>(it - times_.begin()) - 1;
    float span = times_[index + 1] - times_[index];
    t = interpolation_ == Interpolation::Constant ? 0.0f : (time - times_[index]) / span;
}

Vector3 TransformCurve::SampleVector(float time) const {
    if (vectors_.empty())
        return property_ == AnimatedProperty::LocalScale ? Vector3::One() : Vector3{};
    size_t i;
    float t;
    Locate(time, i, t);
    // At the last key i + 1 is past the end, so t == 0 must return before that element is read.
    return t == 0 ? vectors_[i] : Vector3::Lerp(vectors_[i], vectors_[i + 1], t);
}

Quaternion TransformCurve::SampleRotation(float time) const {
    if (rotations_.empty()) return Quaternion::Identity();
    size_t i;
    float t;
    Locate(time, i, t);
    return t == 0 ? rotations_[i] : Quaternion::Slerp(rotations_[i], rotations_[i + 1], t);
}

// ---------------------------------------------------------------------------------------
// AnimationClip
// ---------------------------------------------------------------------------------------

float AnimationClip::length() const {
    // A set length of 0 is kept as 0; only a negative value means derived. With the last key at
    // 1.0 and an event at 1.5 the result is 1.5.
    if (length_ >= 0) return length_;
    float last = 0;
    for (const auto& curve : curves_) last = std::max(last, curve.lastKeyTime());
    for (const auto& event : events_) last = std::max(last, event.time);
    return last;
}

// The reference holds only until another curve is added, because emplace_back may move the curves.
TransformCurve& AnimationClip::CurveFor(std::string_view path, AnimatedProperty property) {
    for (auto& curve : curves_)
        if (curve.path() == path && curve.property() == property) return curve;
    return curves_.emplace_back(std::string(path), property);
}

const TransformCurve* AnimationClip::FindCurve(std::string_view path,
                                               AnimatedProperty property) const {
    for (const auto& curve : curves_)
        if (curve.path() == path && curve.property() == property) return &curve;
    return nullptr;
}

AnimationClip& AnimationClip::AddPositionKey(std::string_view path, float time, Vector3 value) {
    CurveFor(path, AnimatedProperty::LocalPosition).AddKey(time, value);
    return *this;
}

AnimationClip& AnimationClip::AddRotationKey(std::string_view path, float time, Quaternion value) {
    CurveFor(path, AnimatedProperty::LocalRotation).AddKey(time, value);
    return *this;
}

AnimationClip& AnimationClip::AddEulerKey(std::string_view path, float time, Vector3 degrees) {
    CurveFor(path, AnimatedProperty::LocalRotation).AddKey(time, Quaternion::Euler(degrees));
    return *this;
}

AnimationClip& AnimationClip::AddScaleKey(std::string_view path, float time, Vector3 value) {
    CurveFor(path, AnimatedProperty::LocalScale).AddKey(time, value);
    return *this;
}

AnimationClip& AnimationClip::SetInterpolation(std::string_view path, AnimatedProperty property,
                                               Interpolation mode) {
    // Creates the curve when there is none yet, so the mode can be set before the first key.
    CurveFor(path, property).SetInterpolation(mode);
    return *this;
}

AnimationClip& AnimationClip::AddEvent(AnimationEvent event) {
    // Stable: events at the same time fire in the order they were added.
    auto it = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(it, std::move(event));
    return *this;
}

// The pointers added to out refer into events_, so they hold only while no event is added to the
// clip.
void AnimationClip::CollectEvents(double from, double to, bool includeFrom,
                                  std::vector<const AnimationEvent*>& out) const {
    if (events_.empty()) return;
    const double len = length();
    // A looping clip of length 0 takes the single-pass branch, which avoids dividing by zero
    // below.
    const bool loops = looping_ && len > 0;
    const bool forward = to >= from;
    // The start is open and the end closed, so calls that continue from the previous end don't add
    // an event on the boundary twice.
    auto passed = [&](double t) {
        if (forward) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    // Backward play walks the list in reverse to keep the order in which events are met. A looping
    // clip skips events beyond a length set shorter than their time.
    auto emitPass = [&](double offset) {
        if (forward) {
            for (const auto& e : events_)
                if ((!loops || e.time <= len) && passed(e.time + offset)) out.push_back(&e);
        } else {
            for (auto it = events_.rbegin(); it != events_.rend(); ++it)
                if ((!loops || it->time <= len) && passed(it->time + offset)) out.push_back(&*it);
        }
    };
    if (!loops) {
        emitPass(0);
        return;
    }
    // Pass k covers play times [k * len, (k + 1) * len]; one before the start is included
    // because an event at the very end of a pass lies on the next pass's start.
    const auto lo = static_cast<int64_t>(std::floor(std::min(from, to) / len)) - 1;
    // With length 2, a move from 1.5 to 4.5 gives passes -1 to 2; an event at 0.5 is tested at
    // -1.5, 0.5, 2.5 and 4.5, and the last two are added.
    const auto hi = static_cast<int64_t>(std::floor(std::max(from, to) / len));
    if (forward) {
        for (int64_t k = lo; k <= hi; ++k) emitPass(static_cast<double>(k) * len);
    } else {
        for (int64_t k = hi; k >= lo; --k) emitPass(static_cast<double>(k) * len);
    }
}

}  // namespace ff
