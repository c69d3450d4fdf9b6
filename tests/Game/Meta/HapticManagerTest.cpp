/*
 * Runs the scene's haptic manager with a recorder for the pulses it plays. One entry point limits
 * pulses by the time since the last one, the other by a next allowed time, and each has its own
 * timer. Time passes only by running frames, 60 to a second.
 */
#include <gtest/gtest.h>

#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"

namespace game_test {
namespace {

using Type = HapticManager::HapticType;
using ff::HapticKind;

class HapticManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        haptics = HapticManager::Instance();
    }
    // Rounds to the nearest frame: 0.15 s gives 9 frames, 0.25 s gives 15.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    HapticManager* haptics = nullptr;
    ff::HapticRecorder pulses;
};

TEST_F(HapticManagerTest, VibrationOffPlaysNothingAndLeavesTheTimers) {
    DataManager::SetVibration(false);
    // Lets the quiet timer move off zero, so that a reset by the calls below would show.
    Seconds(1.0f);
    const float last = haptics->lastHapticTime;
    haptics->GenerateHaptic(Type::HeavyImpact, 0.0f);
    haptics->GenerateHapticWithInterval(Type::LightImpact, 0.2f);
    EXPECT_EQ(pulses.count(), 0u);
    EXPECT_FLOAT_EQ(haptics->lastHapticTime, last);
    EXPECT_FLOAT_EQ(haptics->nextTimeToHaptic, 0.0f);
}

TEST_F(HapticManagerTest, RateLimitOfGenerateHaptic) {
    haptics->GenerateHaptic(Type::HeavyImpact, 0.0f);  // 0 always plays
    haptics->GenerateHaptic(Type::HeavyImpact, 0.0f);
    EXPECT_EQ(pulses.count(), 2u);
    Seconds(0.1f);
    haptics->GenerateHaptic(Type::HeavyImpact, 0.2f);  // 0.1 s after the last: dropped
    EXPECT_EQ(pulses.count(), 2u);
    Seconds(0.15f);
    // 0.1 + 0.15 = 0.25 s after the last pulse played. Had the dropped call restarted the timer,
    // only 0.15 s would count and this one would be dropped too.
    haptics->GenerateHaptic(Type::HeavyImpact, 0.2f);
    EXPECT_EQ(pulses.count(), 3u);
}

TEST_F(HapticManagerTest, TheQuietTimerWrapsAtTenSeconds) {
    haptics->GenerateHaptic(Type::MediumImpact, 0.0f);
    while (haptics->lastHapticTime < HapticManager::kWrapSeconds) Frames(1);
    Frames(1);  // the frame that wraps it
    EXPECT_FLOAT_EQ(haptics->lastHapticTime, 0.0f);
    // After the wrap the timer reads as if a pulse had just played, so the 0.2 s limit drops this
    // request.
    haptics->GenerateHaptic(Type::MediumImpact, 0.2f);
    EXPECT_EQ(pulses.count(), 1u);
}

TEST_F(HapticManagerTest, LightPlaysAsMediumExceptThroughTheInterval) {
    haptics->GenerateHaptic(Type::LightImpact, 0.0f);
    haptics->GenerateHaptic(Type::Success, 0.0f);
    haptics->GenerateHapticWithInterval(Type::LightImpact, 0.2f);
    haptics->GenerateHapticWithInterval(Type::LightImpact, 0.2f);  // within the interval
    EXPECT_EQ(pulses.kinds(),
              (std::vector<HapticKind>{HapticKind::MediumImpact, HapticKind::Success,
                                       HapticKind::LightImpact}));
    Seconds(0.25f);
    haptics->GenerateHapticWithInterval(Type::LightImpact, 0.2f);
    EXPECT_EQ(pulses.count(), 4u);
}

}  // namespace
}  // namespace game_test
