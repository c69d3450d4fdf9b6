/*
 * Checks the static audio settings: pausing reports real changes only and mutes the output without
 * losing the volume, and the volume stays within 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace ff {
namespace {

TEST(AudioTest, PauseStateChangesOnceAndSilencesOutput) {
    // The settings are static and outlive a test, so each test starts from a reset.
    Audio::Reset();
    std::vector<bool> changes;
    auto connection = Audio::PauseChanged().Subscribe([&](bool p) { changes.push_back(p); });
    Audio::SetVolume(0.5f);
    Audio::Pause();
    Audio::Pause();  // a second pause is no change
    EXPECT_TRUE(Audio::IsPaused());
    EXPECT_EQ(Audio::EffectiveVolume(), 0.0f);
    Audio::Resume();
    EXPECT_FALSE(Audio::IsPaused());
    EXPECT_EQ(Audio::EffectiveVolume(), 0.5f);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(AudioTest, VolumeIsClampedAndNaNIsRefused) {
    Audio::Reset();
    Audio::SetVolume(3.0f);
    EXPECT_EQ(Audio::Volume(), 1.0f);
    Audio::SetVolume(-1.0f);
    EXPECT_EQ(Audio::Volume(), 0.0f);
    Audio::SetVolume(0.25f);
    // NaN cannot be clamped to a range, so the last valid volume has to remain.
    Audio::SetVolume(std::nanf(""));
    EXPECT_EQ(Audio::Volume(), 0.25f);
}

}  // namespace
}  // namespace ff
