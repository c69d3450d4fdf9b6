#pragma once
// Haptics: public header of Platform/Haptics. One pulse of a kind, nothing more.
//
// The desktop has no vibration motor: a pulse is logged, raised as `Pulsed` and shown by the
// renderer as a brief border flash (`BorderFlash`). Tests listen with a `HapticRecorder`.
// Main thread only.

#include <cstdint>
#include <vector>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"

namespace ff {

// The kinds the game asks for, in the game's numbering.
enum class HapticKind {
    Selection = 0,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None,  // plays nothing
};

const char* HapticKindName(HapticKind kind);

struct HapticPulse {
    HapticKind kind = HapticKind::None;
    uint64_t frame = 0;   // engine frame in which it played (0 without an engine)
    double realtime = 0;  // real seconds since start when it played
    float strength = 0;   // 0 to 1: how hard the kind feels (drives the flash)
    float duration = 0;   // seconds the pulse (and its flash) lasts
};

// The border flash the renderer draws: colour with alpha, 0 alpha when idle.
struct HapticFlash {
    Color color = Color::Clear();
    float thickness = 0;  // fraction of the shorter screen side, 0 to 1
};

class Haptics {
  public:
    // Plays one pulse; `None` and out-of-range kinds play nothing.
    static void Play(HapticKind kind);

    // Every pulse played, as it plays.
    static Event<const HapticPulse&>& Pulsed();

    // The flash for the current real time: full at the pulse, fading to nothing over its
    // duration. Valid any time after Play; idle before the first pulse.
    static HapticFlash BorderFlash();

    // Logging of each pulse (on by default; noisy in long automated runs).
    static void SetLogging(bool enabled);

    // Forgets the last pulse (tests).
    static void Reset();
};

// Records every pulse while it lives (tests).
class HapticRecorder {
  public:
    HapticRecorder();
    // It listens through a pointer to itself, so it stays where it was made.
    HapticRecorder(const HapticRecorder&) = delete;
    HapticRecorder& operator=(const HapticRecorder&) = delete;
    const std::vector<HapticPulse>& pulses() const { return pulses_; }
    std::vector<HapticKind> kinds() const;
    size_t count() const { return pulses_.size(); }
    void Clear() { pulses_.clear(); }

  private:
    std::vector<HapticPulse> pulses_;
    Connection connection_;
};

}  // namespace ff
