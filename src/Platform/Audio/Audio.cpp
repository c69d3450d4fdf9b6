/*
 * Keeps one pause flag and one volume for the whole process, in a static built on first use. Each
 * setter drops a call that changes nothing, stores the new value and then raises its event, so a
 * listener that reads the state back sees the new one.
 */
#include "Platform/Audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Debug.h"

namespace ff {

namespace {

struct AudioState {
    bool paused = false;
    float volume = 1.0f;
    Event<bool> pauseChanged;
    Event<float> volumeChanged;
};

AudioState& State() {
    static AudioState state;
    return state;
}

}  // namespace

bool Audio::IsPaused() {
    return State().paused;
}

void Audio::SetPaused(bool paused) {
    AudioState& s = State();
    if (s.paused == paused) return;
    s.paused = paused;
    Debug::Log(paused ? "Audio paused" : "Audio resumed");
    s.pauseChanged.Invoke(paused);
}

Event<bool>& Audio::PauseChanged() {
    return State().pauseChanged;
}

float Audio::Volume() {
    return State().volume;
}

void Audio::SetVolume(float volume) {
    AudioState& s = State();
    // NaN would poison every mix that reads it; keep the old volume instead.
    if (std::isnan(volume)) {
        Debug::LogWarning("Audio::SetVolume ignored a NaN volume");
        return;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after the clamp, so asking for 1.5 at volume 1 raises nothing.
    if (s.volume == volume) return;
    s.volume = volume;
    s.volumeChanged.Invoke(volume);
}

Event<float>& Audio::VolumeChanged() {
    return State().volumeChanged;
}

void Audio::Reset() {
    // Writes the fields directly, so no event is raised.
    State().paused = false;
    State().volume = 1.0f;
}

}  // namespace ff
