#pragma once
// The sound device behind the mixer, private to Platform/Audio. One file per target defines
// it (the desktop's opens SDL audio); the mixer and the layers above never see which.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>

namespace ff {

class AudioDevice {
  public:
    // Null, with the reason logged, when the target has no device to open.
    static std::unique_ptr<AudioDevice> Open(int sampleRate);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Hands one mixed block to the device, which plays the blocks in the order given.
    void Queue(std::span<const int16_t> samples);
    void Clear();  // drops what waits to be played (a pause cuts the sound at once)

  private:
    AudioDevice() = default;
    uint32_t id_ = 0;
    int sampleRate_ = 0;
};

}  // namespace ff
