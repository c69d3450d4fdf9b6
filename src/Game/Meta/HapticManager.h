#pragma once
// The single gate for vibration pulses: honours the player's vibration setting and the
// callers' rate limits.

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"

class HapticManager : public ff::Component, public SceneSingleton<HapticManager> {
  public:
    // The platform's haptics kinds: the same names in the same numbering.
    using HapticType = ff::HapticKind;
    static constexpr float kWrapSeconds = 10.0f;

    float lastHapticTime = 0.0f;    // seconds since the last GenerateHaptic pulse; wraps at 10
    float nextTimeToHaptic = 0.0f;  // game time of the next GenerateHapticWithInterval pulse

    // One pulse, unless one came less than `minLoopRange` seconds ago. Light plays as medium.
    void GenerateHaptic(HapticType type, float minLoopRange);
    // At most one pulse per `interval` seconds through this call; the kind is kept.
    void GenerateHapticWithInterval(HapticType type, float interval);

  protected:
    void Awake() override { RegisterInstance(this); }
    void Update() override;

  private:
    static void Play(HapticType type);
};
