#pragma once
// Audio: public header of Platform/Audio. Main thread only.
//
// Sections: the listener state (Audio) / sound clips and the WAV reader / the mixer.
//
// The game drives the listener state: paused while a full-screen ad is up, and a master
// volume. The mixer plays clips on a fixed set of voices and mixes, once a frame, the samples
// that the frame's time covers; a desktop window hands them to the sound device, headless runs
// and tests keep them in `AudioMixer::LastMix` only. Nothing here allocates once the clips are
// loaded, so a steady frame stays off the heap.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/Engine/Event.h"

namespace ff {

class Engine;

// ---------------------------------------------------------------------------------------------
// The listener state
// ---------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------
// Sound clips and the WAV reader
// ---------------------------------------------------------------------------------------------

struct SoundClip {
    std::string name;              // the file's stem ("win" for win.wav)
    int sampleRate = 0;            // samples per second, 8000 to 192000
    std::vector<int16_t> samples;  // mono
    float Seconds() const { return sampleRate ? float(samples.size()) / float(sampleRate) : 0; }
};

struct WavReadResult {
    bool ok = false;
    SoundClip clip;     // valid when ok
    std::string error;  // when not ok: what is wrong and where
};

// Reads a 16-bit PCM RIFF/WAVE file, mono or stereo (stereo is averaged to mono). Other
// encodings are refused with a message that names the file and the field.
WavReadResult ReadWav(std::span<const uint8_t> bytes, const std::string& fileName);
WavReadResult ReadWavFile(const std::string& path);

// ---------------------------------------------------------------------------------------------
// The mixer
// ---------------------------------------------------------------------------------------------

enum class SoundGroup {
    Effects = 0,  // short sounds of what the player does and sees
    Music,        // the looping tracks under them
};
inline constexpr int kSoundGroupCount = 2;

using ClipId = int;  // index into the mixer's clips; -1 is no clip
inline constexpr ClipId kNoClip = -1;

// A playing voice. Stale once the voice ended or was taken by another sound: the generation
// check makes Stop and IsPlaying on it do nothing.
struct VoiceHandle {
    int index = -1;
    uint32_t generation = 0;
};

struct PlayDef {
    SoundGroup group = SoundGroup::Effects;
    float gain = 1.0f;  // 0 to 1, on top of the group's volume
    bool loop = false;  // music: plays until stopped
};

class AudioMixer {
  public:
    static constexpr int kSampleRate = 22050;  // output samples per second, mono
    static constexpr int kVoiceCount = 16;
    // The longest frame the engine steps (a third of a second) fits in one block.
    static constexpr int kMaxBlockSamples = kSampleRate / 2;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The game's mixer, which the frame system mixes and the device plays.
    static AudioMixer& Main();

    // Mixes `Main()` once a frame from the frame's real seconds, after the game's updates; with
    // `openDevice` it also opens the sound device (a window), and without one, or when it
    // cannot be opened (logged), the mixed samples go nowhere. The device closes with the
    // connection.
    [[nodiscard]] static Connection Install(Engine& engine, bool openDevice);

    // Clips. Loading a name already loaded gives its clip again without reading the file,
    // so a scene rebuilt at every level reads each file once a run.
    ClipId AddClip(SoundClip clip);
    ClipId LoadClip(const std::string& path);  // kNoClip, with the reader's error logged
    ClipId FindClip(const std::string& name) const;
    const SoundClip* Clip(ClipId id) const;  // null for kNoClip or out of range

    // Starts `clip` on a free voice; when all are busy, the effect that started first gives
    // up its voice (music is never taken). An empty handle for kNoClip or a full music set.
    VoiceHandle Play(ClipId clip, const PlayDef& def = {});
    void Stop(VoiceHandle voice);
    void StopGroup(SoundGroup group);
    void StopAll();
    bool IsPlaying(VoiceHandle voice) const;
    bool IsClipPlaying(ClipId clip) const;
    int ActiveVoices() const;

    void SetGroupVolume(SoundGroup group, float volume);  // clamped to 0..1; NaN ignored
    float GroupVolume(SoundGroup group) const;
    void SetMuted(bool muted);  // the player's sound setting: voices play on, unheard
    bool IsMuted() const { return muted_; }

    // Mixes the samples that `seconds` cover (carrying the fraction to the next call) into
    // the block that `LastMix` shows. While `Audio` is paused, or the application is in the
    // background, the block is silence and the voices hold their place, so a sound cut by an
    // ad goes on where it stopped.
    void Advance(float seconds);
    void MixBlock(int sampleCount);  // exactly this many samples (clamped to one block)
    std::span<const int16_t> LastMix() const { return {block_.data(), size_t(blockSize_)}; }
    uint64_t MixedSampleCount() const { return mixedSamples_; }  // since creation or Reset

    void Reset();  // voices stopped, volumes 1, unmuted, clips kept (tests)

  private:
    struct Voice {
        ClipId clip = kNoClip;
        uint32_t generation = 0;
        uint64_t started = 0;   // order of starts, for taking the oldest effect
        uint64_t position = 0;  // in the clip, 32.32 fixed point
        uint64_t step = 0;      // clip samples per output sample, 32.32 fixed point
        float gain = 1.0f;
        SoundGroup group = SoundGroup::Effects;
        bool loop = false;
    };
    int PickVoice() const;
    void MixVoice(Voice& voice, float gain, int sampleCount);

    std::vector<SoundClip> clips_;
    std::array<Voice, kVoiceCount> voices_{};
    std::array<float, kSoundGroupCount> groupVolume_{1.0f, 1.0f};
    std::vector<float> accumulator_;  // kMaxBlockSamples, reserved up front
    std::vector<int16_t> block_;      // kMaxBlockSamples, reserved up front
    int blockSize_ = 0;
    double carry_ = 0;  // the fraction of a sample the last Advance left
    uint64_t mixedSamples_ = 0;
    uint64_t starts_ = 0;
    bool muted_ = false;
};

}  // namespace ff
