/*
 * Drives AudioMixer by hand, without a sound device, and compares the exact 16-bit samples it
 * produces. A test adds clips, plays them on voices, mixes by sample count or by elapsed time, and
 * reads the last mix. Ramp-shaped clips make each output value reveal the position it came from,
 * so pauses, wraps and resampling show as plain numbers. Listener volume and pause, and the
 * application's pause, are global state the mixer obeys, so they are put back around the tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Platform/Engine/Application.h"

namespace ff {
namespace {

// A clip whose every sample says where it is: 1, 2, 3, ... scaled.
SoundClip Ramp(const std::string& name, int length, int rate = AudioMixer::kSampleRate,
               int16_t scale = 10) {
    SoundClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    // With scale 1000 and length 3 this gives 1000, 2000, 3000. Length times scale must stay
    // within 32767 or the cast changes the value; the largest product used here is 10000.
    for (int i = 0; i < length; ++i) clip.samples.push_back(int16_t((i + 1) * scale));
    return clip;
}

// Mixes by sample count, bypassing the time conversion of Advance, and returns a copy that the
// next block cannot change.
std::vector<int16_t> Mix(AudioMixer& mixer, int samples) {
    mixer.MixBlock(samples);
    return {mixer.LastMix().begin(), mixer.LastMix().end()};
}

// Each test gets its own mixer, but Audio and Application are shared by the whole process, so a
// failed test must not leave them paused or turned down for the next.
class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override { Audio::Reset(); }
    void TearDown() override {
        Audio::Reset();
        Application::SetPaused(false);
    }
    AudioMixer mixer;
};

TEST_F(AudioMixerTest, AClipAtTheOutputRateComesOutSampleForSampleScaledByEveryVolume) {
    struct Case {
        float gain, group, listener;
    };
    for (const Case c : {Case{1, 1, 1}, Case{0.5f, 1, 1}, Case{1, 0.25f, 1}, Case{1, 1, 0.5f},
                         Case{0.5f, 0.5f, 0.5f}, Case{1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.gain << " " << c.group << " " << c.listener);
        // Without this the voices of the previous case could still sound in this one.
        mixer.Reset();
        Audio::SetVolume(c.listener);
        mixer.SetGroupVolume(SoundGroup::Effects, c.group);
        const ClipId clip = mixer.AddClip(Ramp("ramp", 100, AudioMixer::kSampleRate, 100));
        mixer.Play(clip, {.gain = c.gain});
        const std::vector<int16_t> out = Mix(mixer, 100);
        // The three volumes multiply and the product is rounded once. With all at 0.5 the first
        // sample is 100 * 0.125 = 12.5, which lrint takes to the even 12, while the third, 37.5,
        // becomes 38.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(out[size_t(i)], std::lrint((i + 1) * 100 * c.gain * c.group * c.listener))
                << "sample " << i;
    }
}

TEST_F(AudioMixerTest, AClipEndsAndFreesItsVoiceWhileALoopWrapsWithoutAGap) {
    const ClipId once = mixer.AddClip(Ramp("once", 4));
    const ClipId loop = mixer.AddClip(Ramp("loop", 3, AudioMixer::kSampleRate, 1000));
    const VoiceHandle a = mixer.Play(once);
    mixer.Play(loop, {.group = SoundGroup::Music, .loop = true});
    // The 4-sample clip lies over the 3-sample loop: 10+1000, 20+2000, 30+3000, then 40+1000 as
    // the loop has already wrapped. From the fifth sample on only the loop is heard.
    EXPECT_EQ(Mix(mixer, 8),
              (std::vector<int16_t>{1010, 2020, 3030, 1040, 2000, 3000, 1000, 2000}));
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    mixer.StopGroup(SoundGroup::Music);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{0, 0}));
}

// An ad pauses the listener; leaving the screen puts the application in the background.
TEST_F(AudioMixerTest, APauseOrTheBackgroundSilencesAndHoldsEveryVoiceWhereItWas) {
    // The unary plus turns each lambda into a plain function pointer, giving both the one type the
    // list needs.
    for (auto hold : {+[](bool held) { Audio::SetPaused(held); },
                      +[](bool held) { Application::SetPaused(held); }}) {
        mixer.Reset();
        mixer.Play(mixer.AddClip(Ramp("ramp", 10)));
        EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{10, 20, 30}));
        hold(true);
        EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{0, 0, 0}));
        hold(false);
        EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{40, 50, 60})) << "goes on where it stopped";
    }
}

TEST_F(AudioMixerTest, MutingSilencesButTheVoicesPlayOn) {
    mixer.Play(mixer.AddClip(Ramp("ramp", 10)));
    mixer.SetMuted(true);
    // Three samples pass unheard, so the sound returns at 40; a pause would have resumed at 10.
    EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{0, 0, 0}));
    mixer.SetMuted(false);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{40, 50}));
}

TEST_F(AudioMixerTest, AFullMixerGivesTheOldestEffectsVoiceAndNeverAMusicOne) {
    const ClipId clip = mixer.AddClip(Ramp("long", 1000));
    const VoiceHandle music = mixer.Play(clip, {.group = SoundGroup::Music, .loop = true});
    std::vector<VoiceHandle> effects;
    // Starts at 1 because the music holds one voice already. Nothing is mixed in this test, so no
    // voice runs out by itself and only Play and Stop change the count.
    for (int i = 1; i < AudioMixer::kVoiceCount; ++i) effects.push_back(mixer.Play(clip));
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kVoiceCount);

    const VoiceHandle newest = mixer.Play(clip);
    EXPECT_TRUE(mixer.IsPlaying(newest));
    EXPECT_FALSE(mixer.IsPlaying(effects.front())) << "the oldest effect gave its voice";
    EXPECT_TRUE(mixer.IsPlaying(music));
    // The stale handle of the taken voice stops nothing of its new sound.
    mixer.Stop(effects.front());
    EXPECT_TRUE(mixer.IsPlaying(newest));

    // Frees every voice so that music can fill them all. The effect then finds none it may take,
    // and Play returns a handle that is not playing.
    mixer.StopAll();
    for (int i = 0; i < AudioMixer::kVoiceCount; ++i)
        mixer.Play(clip, {.group = SoundGroup::Music, .loop = true});
    EXPECT_FALSE(mixer.IsPlaying(mixer.Play(clip))) << "all music: no voice for an effect";
}

TEST_F(AudioMixerTest, AClipAtHalfTheRateIsSteppedLinearly) {
    // Each output sample moves half a source sample, so 3 samples last for 6 outputs and the
    // seventh is silence.
    mixer.Play(mixer.AddClip(Ramp("low", 3, AudioMixer::kSampleRate / 2, 100)));
    // 100, 200, 300 at half rate: each sample, then the mean with the next; the last holds.
    EXPECT_EQ(Mix(mixer, 7), (std::vector<int16_t>{100, 150, 200, 250, 300, 300, 0}));
}

TEST_F(AudioMixerTest, FramesMixTheSamplesTheirTimeCoversWithTheFractionCarried) {
    // Added but not played: the block's size comes from the time alone, even with no voice active.
    mixer.AddClip(Ramp("ramp", 10));
    uint64_t samples = 0;
    for (int i = 0; i < 60; ++i) {
        mixer.Advance(1.0f / 60.0f);
        samples += mixer.LastMix().size();
    }
    // Dropping the half sample each frame would give 60 * 367 = 22020, 30 short of a second.
    EXPECT_EQ(samples, uint64_t(AudioMixer::kSampleRate));  // 367.5 a frame, not 367
    mixer.Advance(10.0f);                                   // a stall mixes one block at most
    EXPECT_EQ(mixer.LastMix().size(), size_t(AudioMixer::kMaxBlockSamples));
    // A zero, negative or non-finite time must leave an empty mix, not the block of the call
    // before.
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        mixer.Advance(bad);
        EXPECT_TRUE(mixer.LastMix().empty()) << bad;
    }
}

TEST_F(AudioMixerTest, LoudSumsAreClampedAndBadValuesRefused) {
    SoundClip loud;
    loud.name = "loud";
    loud.sampleRate = AudioMixer::kSampleRate;
    loud.samples = {30000, -30000};
    const ClipId clip = mixer.AddClip(loud);
    mixer.Play(clip);
    mixer.Play(clip);
    // Two voices sum to 60000 and -60000, which are held at the 16-bit limits instead of wrapping
    // round.
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{32767, -32768}));

    mixer.SetGroupVolume(SoundGroup::Music, 0.5f);
    // NaN and an unknown group leave the stored 0.5 as it was, whereas 4.0 is accepted and lowered
    // to 1.
    mixer.SetGroupVolume(SoundGroup::Music, std::nanf(""));
    mixer.SetGroupVolume(SoundGroup(7), 0.1f);
    EXPECT_EQ(mixer.GroupVolume(SoundGroup::Music), 0.5f);
    mixer.SetGroupVolume(SoundGroup::Music, 4.0f);
    EXPECT_EQ(mixer.GroupVolume(SoundGroup::Music), 1.0f);
    EXPECT_FALSE(mixer.IsPlaying(mixer.Play(kNoClip)));
    // Only one clip was added, so 42 names none; like kNoClip it gets a handle that is not
    // playing.
    EXPECT_FALSE(mixer.IsPlaying(mixer.Play(42)));
}

TEST_F(AudioMixerTest, AClipLoadedTwiceIsReadOnceAndABadFileIsNoClip) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ff_mixer_load_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path tap = folder / "tap.wav";
    // Works on a copy, since the file is overwritten below to show that a second load does not
    // read it.
    std::filesystem::copy_file(std::string(FF_TEST_CONTENT_DIR) + "/sounds/tap.wav", tap);
    const ClipId first = mixer.LoadClip(tap.string());
    ASSERT_NE(first, kNoClip);
    // A scene rebuilt at every level asks again: the clip it has, without reading the file.
    std::ofstream(tap, std::ios::trunc) << "no longer a sound";
    EXPECT_EQ(mixer.LoadClip(tap.string()), first);
    // The clip is named after its file, without folder or extension.
    EXPECT_EQ(mixer.FindClip("tap"), first);
    EXPECT_EQ(mixer.LoadClip((folder / "none.wav").string()), kNoClip);
    // Holds only the first four bytes of a WAV header, so the file exists but cannot be decoded.
    // The temporary stream closes at the end of the statement, before the load.
    std::ofstream(folder / "broken.wav") << "RIFF";
    EXPECT_EQ(mixer.LoadClip((folder / "broken.wav").string()), kNoClip);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ff
