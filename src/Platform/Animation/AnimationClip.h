#pragma once
// A keyframed clip: local position, rotation and scale curves on objects named by a path
// below the animated object ("" is the object itself, "Arm/Hand" a grandchild), and events
// that call named operations at a time of the clip.
//
//   auto open = std::make_shared<AnimationClip>("Open");
//   open->AddPositionKey("Lid", 0.0f, {0, 0, 0}).AddPositionKey("Lid", 1.0f, {0, 1, 0});
//   open->AddEvent(0.8f, "SetIsOpenedStatusTrue");
//
// Clips are built once and then shared read-only between animators.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

namespace ff {

enum class AnimatedProperty : uint8_t { LocalPosition, LocalRotation, LocalScale };

enum class Interpolation : uint8_t {
    Linear,    // lerp between keys (slerp for rotations)
    Constant,  // hold each key until the next one
};

// A call of a named operation on the animated object's components (see AnimationEventTarget).
struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

// One property of one object over time. Keys are kept sorted by time; a key at the time of
// an existing one replaces it.
class TransformCurve {
  public:
    TransformCurve(std::string path, AnimatedProperty property)
        : path_(std::move(path)), property_(property) {}

    const std::string& path() const { return path_; }
    AnimatedProperty property() const { return property_; }
    Interpolation interpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }

    void AddKey(float time, Vector3 value);     // position or scale
    void AddKey(float time, Quaternion value);  // rotation
    size_t keyCount() const { return times_.size(); }
    float lastKeyTime() const { return times_.empty() ? 0.0f : times_.back(); }

    // Before the first key the first value holds, after the last the last one.
    Vector3 SampleVector(float time) const;
    Quaternion SampleRotation(float time) const;

  private:
    size_t InsertTime(float time);  // index of the key slot for `time`
    // Index i of the segment [times_[i], times_[i+1]] around `time`, and its parameter.
    void Locate(float time, size_t& index, float& t) const;

    std::string path_;
    AnimatedProperty property_;
    Interpolation interpolation_ = Interpolation::Linear;
    std::vector<float> times_;
    std::vector<Vector3> vectors_;       // position / scale keys
    std::vector<Quaternion> rotations_;  // rotation keys
};

class AnimationClip {
  public:
    explicit AnimationClip(std::string name, bool looping = false)
        : name_(std::move(name)), looping_(looping) {}

    const std::string& name() const { return name_; }
    bool isLooping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }

    // Seconds: the length set, else the time of the last key or event.
    float length() const;
    void SetLength(float seconds) { length_ = seconds; }

    AnimationClip& AddPositionKey(std::string_view path, float time, Vector3 localPosition);
    AnimationClip& AddRotationKey(std::string_view path, float time, Quaternion localRotation);
    AnimationClip& AddEulerKey(std::string_view path, float time, Vector3 localEulerDegrees);
    AnimationClip& AddScaleKey(std::string_view path, float time, Vector3 localScale);
    AnimationClip& SetInterpolation(std::string_view path, AnimatedProperty property,
                                    Interpolation mode);

    AnimationClip& AddEvent(AnimationEvent event);
    AnimationClip& AddEvent(float time, std::string functionName) {
        return AddEvent(AnimationEvent{time, std::move(functionName), {}, 0, 0});
    }

    const std::vector<TransformCurve>& curves() const { return curves_; }
    const std::vector<AnimationEvent>& events() const { return events_; }  // sorted by time
    const TransformCurve* FindCurve(std::string_view path, AnimatedProperty property) const;

    // Appends the events passed while the play time moves from `from` to `to` (seconds since
    // the state began; may go backwards). Each pass over an event adds it once: a looping clip
    // adds it again on every loop crossed, a clip that does not loop only on its one pass.
    // The end `to` counts as passed, the start `from` only when `includeFrom` (state entry).
    void CollectEvents(double from, double to, bool includeFrom,
                       std::vector<const AnimationEvent*>& out) const;

  private:
    TransformCurve& CurveFor(std::string_view path, AnimatedProperty property);

    std::string name_;
    bool looping_;
    float length_ = -1;  // below 0: derived from keys and events
    std::vector<TransformCurve> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace ff
