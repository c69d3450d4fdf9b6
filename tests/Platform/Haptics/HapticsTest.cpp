/*
 * Checks that played haptic kinds reach the live recorders and drive a border flash that fades.
 * Haptics is reached through static calls, so the fixture resets it before each test and turns
 * logging back on afterwards. The fixture's engine moves frames and time on: a test plays a kind,
 * steps the engine, then reads the recorder or the flash color.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"

namespace ff {
namespace {

class HapticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Haptics::Reset();
        Haptics::SetLogging(false);
    }
    void TearDown() override { Haptics::SetLogging(true); }
    Engine engine_{EngineConfig{}};
};

TEST_F(HapticsTest, RecorderSeesEveryPlayedKindInOrderAndNoneIsSilent) {
    HapticRecorder recorder;
    Haptics::Play(HapticKind::MediumImpact);
    Haptics::Play(HapticKind::None);
    Haptics::Play(static_cast<HapticKind>(42));
    engine_.Step();
    Haptics::Play(HapticKind::Failure);
    EXPECT_EQ(recorder.kinds(),
              (std::vector<HapticKind>{HapticKind::MediumImpact, HapticKind::Failure}));
    EXPECT_LT(recorder.pulses()[0].frame, recorder.pulses()[1].frame);
    {
        HapticRecorder second;
        Haptics::Play(HapticKind::Selection);
        EXPECT_EQ(second.count(), 1u);
    }
    Haptics::Play(HapticKind::Success);  // the dropped recorder must not be called
    // MediumImpact, Failure, Selection and Success make 4; None and the value 42 add nothing.
    EXPECT_EQ(recorder.count(), 4u);
}

TEST_F(HapticsTest, BorderFlashFadesOutOverThePulse) {
    EXPECT_EQ(Haptics::BorderFlash().color.a, 0.0f) << "idle before any pulse";
    Haptics::Play(HapticKind::HeavyImpact);
    float start = Haptics::BorderFlash().color.a;
    EXPECT_GT(start, 0.0f);
    engine_.Step(0.05f);
    float later = Haptics::BorderFlash().color.a;
    EXPECT_GT(later, 0.0f);
    EXPECT_LT(later, start);
    // 0.55 s after the pulse the alpha must be exactly 0, not merely small.
    engine_.Step(0.5f);
    EXPECT_EQ(Haptics::BorderFlash().color.a, 0.0f);
    // A stronger kind flashes harder than a lighter one.
    Haptics::Play(HapticKind::LightImpact);
    EXPECT_LT(Haptics::BorderFlash().color.a, start);
}

}  // namespace
}  // namespace ff
