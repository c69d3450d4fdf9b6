// The mixer: voices summed in floats, each scaled by its gain, its group's volume and the
// listener's volume, then clamped to 16 bits. Clip positions are 32.32 fixed point, so that a
// clip at another rate is stepped through (linearly) without drift, and one at the output rate
// comes out sample for sample.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "Platform/Audio/Audio.h"
#include "Platform/Audio/AudioDevice.h"
#include "Platform/Engine/Engine.h"

namespace ff {

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;  // one clip sample, in 32.32 fixed point

// std::clamp hands a NaN back unchanged, as its comparisons are all false, and one NaN gain would
// spoil every sum it is mixed into.
bool Valid(float gain) {
    return !std::isnan(gain);
}

// Silent and standing still: under a full-screen ad, and in the background (a phone's app off
// the screen, the desktop's window minimised or behind another).
bool IsHeld() {
    return Audio::IsPaused() || Application::IsPaused();
}

}  // namespace

// Both buffers get their full 11025 elements here, because MixBlock writes them by index and never
// resizes them.
AudioMixer::AudioMixer() : accumulator_(kMaxBlockSamples), block_(kMaxBlockSamples) {}
AudioMixer::~AudioMixer() = default;

AudioMixer& AudioMixer::Main() {
    static AudioMixer mixer;
    return mixer;
}

Connection AudioMixer::Install(Engine& engine, bool openDevice) {
    // The lambda below keeps its own share of the device, so the device lives exactly as long as
    // the registered system.
    std::shared_ptr<AudioDevice> device;
    if (openDevice) device = AudioDevice::Open(kSampleRate);
    Main().Reset();  // a new run starts with no voice of the last one
    // After the game's updates and the render, so that a sound asked for this frame is mixed
    // in this frame's block.
    return engine.AddSystem(FrameStage::Render, [device] {
        AudioMixer& mixer = Main();
        // Runs without a device too: voices still move on and end, and LastMix is still filled.
        mixer.Advance(Time::UnscaledDeltaTime());
        if (!device) return;
        if (IsHeld()) {
            device->Clear();  // what was queued before the ad stops with it
            return;
        }
        device->Queue(mixer.LastMix());
    });
}

// ---------------------------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------------------------

ClipId AudioMixer::AddClip(SoundClip clip) {
    // A known name keeps its id and takes the new content, so ids already handed out stay good.
    const ClipId known = FindClip(clip.name);
    if (known != kNoClip) {
        clips_[size_t(known)] = std::move(clip);
        return known;
    }
    clips_.push_back(std::move(clip));
    return ClipId(clips_.size() - 1);
}

ClipId AudioMixer::LoadClip(const std::string& path) {
    // The stem is the same name that ReadWav gives the clip. Folder and extension play no part:
    // once a/win.wav is loaded, b/win.wav answers its id.
    const ClipId known = FindClip(std::filesystem::path(path).stem().string());
    if (known != kNoClip) return known;
    WavReadResult read = ReadWavFile(path);
    if (!read.ok) {
        Debug::LogError("Audio: " + read.error);
        return kNoClip;
    }
    return AddClip(std::move(read.clip));
}

ClipId AudioMixer::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return ClipId(i);
    return kNoClip;
}

const SoundClip* AudioMixer::Clip(ClipId id) const {
    // The pointer leads into `clips_`, so do not keep it across AddClip or LoadClip, which may
    // move the clips as the vector grows.
    if (id < 0 || size_t(id) >= clips_.size()) return nullptr;
    return &clips_[size_t(id)];
}

// ---------------------------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------------------------

int AudioMixer::PickVoice() const {
    // The first free voice wins at once. Otherwise the effect with the lowest `started` is given:
    // of effects started 5th, 3rd and 9th, the 3rd. It stays -1 when music holds every voice.
    int oldestEffect = -1;
    for (int i = 0; i < kVoiceCount; ++i) {
        const Voice& v = voices_[size_t(i)];
        if (v.clip == kNoClip) return i;
        if (v.group == SoundGroup::Effects &&
            (oldestEffect < 0 || v.started < voices_[size_t(oldestEffect)].started))
            oldestEffect = i;
    }
    return oldestEffect;
}

VoiceHandle AudioMixer::Play(ClipId clip, const PlayDef& def) {
    const SoundClip* c = Clip(clip);
    // An empty clip must not get a voice: MixVoice wraps a loop by taking the position modulo the
    // clip's length.
    if (!c || c->samples.empty()) return {};
    const int index = PickVoice();
    if (index < 0) return {};
    Voice& v = voices_[size_t(index)];
    // Kept aside because the reset below would set it back to 0, and an old handle could then
    // match the new sound.
    const uint32_t generation = v.generation + 1;
    v = Voice{};
    v.clip = clip;
    v.generation = generation;
    v.started = ++starts_;
    // A 44100 Hz clip steps 2.0 samples per output sample, an 11025 Hz one 0.5.
    v.step = uint64_t(double(c->sampleRate) / kSampleRate * double(kOne));
    v.gain = Valid(def.gain) ? std::clamp(def.gain, 0.0f, 1.0f) : 1.0f;
    v.group = def.group;
    v.loop = def.loop;
    return {index, generation};
}

void AudioMixer::Stop(VoiceHandle voice) {
    if (!IsPlaying(voice)) return;
    Voice& v = voices_[size_t(voice.index)];
    v.clip = kNoClip;
    // Makes the handle stale for good, even after the voice is given to another sound.
    ++v.generation;
}

void AudioMixer::StopGroup(SoundGroup group) {
    // Idle voices may match the group as well; Stop passes over them through its IsPlaying check.
    for (int i = 0; i < kVoiceCount; ++i)
        if (voices_[size_t(i)].group == group) Stop({i, voices_[size_t(i)].generation});
}

void AudioMixer::StopAll() {
    for (int i = 0; i < kVoiceCount; ++i) Stop({i, voices_[size_t(i)].generation});
}

bool AudioMixer::IsPlaying(VoiceHandle voice) const {
    if (voice.index < 0 || voice.index >= kVoiceCount) return false;
    const Voice& v = voices_[size_t(voice.index)];
    return v.clip != kNoClip && v.generation == voice.generation;
}

bool AudioMixer::IsClipPlaying(ClipId clip) const {
    if (clip == kNoClip) return false;
    return std::any_of(voices_.begin(), voices_.end(),
                       [clip](const Voice& v) { return v.clip == clip; });
}

int AudioMixer::ActiveVoices() const {
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [](const Voice& v) { return v.clip != kNoClip; }));
}

void AudioMixer::SetGroupVolume(SoundGroup group, float volume) {
    const int g = int(group);
    if (g < 0 || g >= kSoundGroupCount || !Valid(volume)) return;
    groupVolume_[size_t(g)] = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::GroupVolume(SoundGroup group) const {
    const int g = int(group);
    return g >= 0 && g < kSoundGroupCount ? groupVolume_[size_t(g)] : 0.0f;
}

void AudioMixer::SetMuted(bool muted) {
    muted_ = muted;
}

// ---------------------------------------------------------------------------------------------
// Mixing
// ---------------------------------------------------------------------------------------------

void AudioMixer::Advance(float seconds) {
    // Written as a negated comparison so that NaN is caught with zero and negative times. The
    // block becomes empty, so LastMix does not show the previous one again; `carry_` is kept.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        blockSize_ = 0;
        return;
    }
    // At 60 frames a second each frame covers 367.5 samples, so blocks alternate between 367 and
    // 368 and the sound keeps pace with the clock.
    carry_ += double(seconds) * kSampleRate;
    const double whole = std::floor(carry_);
    carry_ -= whole;
    // The limit is applied while still a double, since a huge value would not fit an int. Samples
    // beyond it are dropped, not carried over: one second asks for 22050 and mixes 11025.
    MixBlock(int(std::min(whole, double(kMaxBlockSamples))));
}

void AudioMixer::MixBlock(int sampleCount) {
    sampleCount = std::clamp(sampleCount, 0, kMaxBlockSamples);
    blockSize_ = sampleCount;
    mixedSamples_ += uint64_t(sampleCount);
    // Returning before any voice is touched is what keeps their positions. The silent samples have
    // already been counted in `mixedSamples_`.
    if (IsHeld()) {
        std::fill_n(block_.begin(), sampleCount, int16_t(0));
        return;
    }
    std::fill_n(accumulator_.begin(), sampleCount, 0.0f);
    // Muting only zeroes the gain; the voices are still mixed, so they move on and end on time.
    const float listener = muted_ ? 0.0f : Audio::Volume();
    for (Voice& v : voices_) {
        if (v.clip == kNoClip) continue;
        MixVoice(v, listener * groupVolume_[size_t(v.group)] * v.gain, sampleCount);
    }
    for (int i = 0; i < sampleCount; ++i) {
        // Clamped once, after all voices are summed: 30000 + 10000 gives 32767 rather than
        // wrapping to a negative sample.
        const float s = std::clamp(accumulator_[size_t(i)], -32768.0f, 32767.0f);
        block_[size_t(i)] = int16_t(std::lrint(s));
    }
}

void AudioMixer::MixVoice(Voice& v, float gain, int sampleCount) {
    const std::vector<int16_t>& samples = clips_[size_t(v.clip)].samples;
    const uint64_t length = uint64_t(samples.size());
    const uint64_t end = length * kOne;
    for (int i = 0; i < sampleCount; ++i) {
        // Checked before each read, so `at` stays inside the clip. A one-shot that reaches its end
        // on a block's last sample counts as playing until the next block is mixed.
        if (v.position >= end) {
            if (!v.loop) {
                v.clip = kNoClip;
                ++v.generation;
                return;
            }
            // The modulo keeps the overshoot, so the loop stays in time: in a clip of 100 samples,
            // position 100.5 becomes 0.5.
            v.position %= end;
        }
        // The high 32 bits are the sample index, the low 32 the way to the next sample. At
        // position 2.25, with samples 100 and 200 at 2 and 3, the result is 125 before gain.
        const uint64_t at = v.position >> 32;
        const float fraction = float(v.position & (kOne - 1)) / float(kOne);
        const float a = samples[at];
        // After the last sample a loop blends into its first one, so the seam is smooth; a
        // one-shot holds its last value.
        const float b = at + 1 < length ? samples[at + 1] : (v.loop ? samples[0] : a);
        accumulator_[size_t(i)] += (a + (b - a) * fraction) * gain;
        v.position += v.step;
    }
}

void AudioMixer::Reset() {
    // Goes through Stop, so handles from before the reset stay stale. `starts_` runs on, as only
    // its order matters.
    StopAll();
    groupVolume_.fill(1.0f);
    muted_ = false;
    carry_ = 0;
    blockSize_ = 0;
    mixedSamples_ = 0;
}

}  // namespace ff
