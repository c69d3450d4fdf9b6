#pragma once
// Audio: public header of Platform/Audio. The global listener state the game drives: paused
// while a full-screen ad is up, and a master volume.
//
// The desktop build has no sound output; the state is still kept exactly, raised as events
// when it changes, and read by whatever plays sound. Main thread only.

#include "Platform/Engine/Event.h"

namespace ff {

class Audio {
  public:
    static bool IsPaused();
    // Raises `PauseChanged` only when the state really changes, so that a pause asked twice
    // (interstitial and rewarded glue both pausing) needs one resume, as on the device.
    static void SetPaused(bool paused);
    static void Pause() { SetPaused(true); }
    static void Resume() { SetPaused(false); }
    static Event<bool>& PauseChanged();  // the new paused state

    static float Volume();                // 0 to 1
    static void SetVolume(float volume);  // clamped to 0..1
    static Event<float>& VolumeChanged();

    // What a sound player should output now: 0 while paused, else the volume.
    static float EffectiveVolume() { return IsPaused() ? 0.0f : Volume(); }

    static void Reset();  // not paused, volume 1, listeners kept (tests)
};

}  // namespace ff
