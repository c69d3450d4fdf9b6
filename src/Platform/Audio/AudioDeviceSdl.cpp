// The desktop's sound device: SDL audio in its queue mode, fed from the main thread, so that
// the mixer needs no lock and no callback thread.

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Audio/AudioDevice.h"
#include "Platform/Engine/Debug.h"

namespace ff {

namespace {

// What the device may hold ahead: enough to ride over an uneven frame, little enough that a
// tap is heard with its touch.
constexpr float kMostQueuedSeconds = 0.12f;
// A device that ran dry (a long frame) is primed with this much silence before the next block,
// so that the next uneven frame does not click again.
constexpr float kPrimeSeconds = 0.04f;

// ALSA's library writes a page of its own complaints to standard error when it is asked for a
// device on a machine with no sound card (a server, a container, a virtual display). The
// kernel's card list tells such a machine apart.
bool KernelListsSoundCards() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

// SDL's drivers in its own order, ALSA (and sndio, which opens ALSA here) left out where they
// can only fail. A driver named in SDL_AUDIODRIVER is the player's choice and is taken as it is.
bool StartAudioDriver() {
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const bool alsaCanOpen = KernelListsSoundCards();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk" ||
            ((name == "alsa" || name == "sndio") && !alsaCanOpen))
            continue;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, name.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    SDL_SetError("no audio driver could start");
    return false;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(int sampleRate) {
    if (!StartAudioDriver()) {
        Debug::LogWarning(std::string("Audio: no sound device, playing silently (") +
                          SDL_GetError() + ")");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // No allowed changes: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        Debug::LogWarning(std::string("Audio: the sound device did not open, playing silently (") +
                          SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    device->id_ = id;
    device->sampleRate_ = sampleRate;
    SDL_PauseAudioDevice(id, 0);
    Debug::Log("Audio: sound device open at " + std::to_string(sampleRate) + " Hz");
    return device;
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Queue(std::span<const int16_t> samples) {
    if (samples.empty()) return;
    const uint32_t bytesPerSecond = uint32_t(sampleRate_) * sizeof(int16_t);
    const uint32_t queued = SDL_GetQueuedAudioSize(id_);
    // Frames that ran faster than the device would pile up delay; the block is dropped.
    if (queued > uint32_t(kMostQueuedSeconds * float(bytesPerSecond))) return;
    if (queued == 0) {
        static const int16_t silence[1024] = {};
        int prime = int(kPrimeSeconds * float(sampleRate_));
        while (prime > 0) {
            const int n = prime < 1024 ? prime : 1024;
            SDL_QueueAudio(id_, silence, uint32_t(n) * sizeof(int16_t));
            prime -= n;
        }
    }
    if (SDL_QueueAudio(id_, samples.data(), uint32_t(samples.size_bytes())) != 0)
        Debug::LogWarning(std::string("Audio: a block was not queued (") + SDL_GetError() + ")");
}

void AudioDevice::Clear() {
    SDL_ClearQueuedAudio(id_);
}

}  // namespace ff
