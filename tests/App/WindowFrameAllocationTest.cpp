// A steady frame of the game in a window, drawn by the GL backend, must not touch the heap,
// as headless frames already do not. Needs a display (Xvfb); skips itself without one.

#include <gtest/gtest.h>

#include "Game/Flow/GamePlayManager.h"
#include "Support/FrameAllocationFixture.h"

namespace {

class WindowFrameAllocationTest : public test_support::FrameAllocationFixture {
  protected:
    WindowFrameAllocationTest() : FrameAllocationFixture(false, "ff-window-frame-alloc") {}
};

// The shop, then each phase as the frame benchmark enters it, left to settle: meshes, see-
// through meshes, scene labels, lines, particles and the screen's widgets all drawn.
TEST_F(WindowFrameAllocationTest, SteadyFramesInEveryPhaseAllocateNothing) {
    if (!runtime_->IsWindowed()) GTEST_SKIP() << "no display";
    engine_->RunFrames(120);
    EXPECT_EQ(AllocationsOver(120), 0) << "phase 0";
    for (int phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        GamePlayManager::Instance()->ChangeGamePhase(phase);
        engine_->RunFrames(240);
        ASSERT_EQ(GamePlayManager::Instance()->CurrentGamePhaseNo, phase);
        EXPECT_EQ(AllocationsOver(120), 0);
    }
}

}  // namespace
