// The desktop's device path, on SDL's dummy driver, which takes the queued blocks in real time
// as a sound card would but plays them nowhere.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Platform/Engine/Engine.h"

namespace ff {
namespace {

TEST(AudioDeviceTest, TheDeviceOpensTakesTheFramesAndClosesWithItsConnection) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::Reset();
    std::vector<std::string> lines;
    Connection logged =
        Debug::SubscribeLogMessages([&](const std::string& message, const std::string&, LogType) {
            if (message.rfind("Audio:", 0) == 0) lines.push_back(message);
        });
    Engine engine;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Connection installed = AudioMixer::Install(engine, true);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("sound device open"), std::string::npos) << lines.back();
        SoundClip tone{.name = "tone", .sampleRate = AudioMixer::kSampleRate, .samples = {}};
        tone.samples.assign(AudioMixer::kSampleRate, 1000);
        AudioMixer::Main().Play(AudioMixer::Main().AddClip(tone));
        const uint64_t before = AudioMixer::Main().MixedSampleCount();
        engine.RunFrames(30);
        Audio::Pause();  // clears what waits in the device
        engine.RunFrames(5);
        Audio::Resume();
        engine.RunFrames(5);
        EXPECT_EQ(AudioMixer::Main().MixedSampleCount() - before,
                  uint64_t(AudioMixer::kSampleRate * 40 / 60));
        // Leaving the scope closes the device; the next run opens it again.
    }
    AudioMixer::Main().Reset();
    Audio::Reset();
}

}  // namespace
}  // namespace ff
