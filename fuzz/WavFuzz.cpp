// The game's sounds are WAV files read at start: any bytes must read or be refused with a
// message, and what reads must be a clip the mixer can step through.
#include "FuzzSupport.h"
#include "Platform/Audio/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    ff::WavReadResult read = ff::ReadWav({data, size}, "sounds/fuzz.wav");
    if (!read.ok) {
        if (read.error.empty()) __builtin_trap();
        return 0;
    }
    if (read.clip.sampleRate < 8000 || read.clip.sampleRate > 192000) __builtin_trap();
    if (read.clip.samples.size() * 2 > size) __builtin_trap();
    ff::AudioMixer mixer;
    mixer.Play(mixer.AddClip(std::move(read.clip)), {.loop = true});
    mixer.MixBlock(ff::AudioMixer::kMaxBlockSamples);
    return 0;
}
