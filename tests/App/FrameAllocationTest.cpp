// A steady frame of the game, headless, must not touch the heap.

#include <gtest/gtest.h>

#include "Game/Flow/GamePlayManager.h"
#include "Support/FrameAllocationFixture.h"

namespace {

class FrameAllocationTest : public test_support::FrameAllocationFixture {
  protected:
    FrameAllocationTest() : FrameAllocationFixture(true, "ff-frame-alloc") {}
};

TEST_F(FrameAllocationTest, SteadyFramesOnTheMainScreenAllocateNothing) {
    engine_->RunFrames(120);  // start-up work, first layouts, pools filled
    EXPECT_EQ(AllocationsOver(300), 0);
}

// Each phase entered as the frame benchmark enters it, and left to settle.
TEST_F(FrameAllocationTest, SteadyFramesInEachPhaseAllocateNothing) {
    for (int phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        GamePlayManager::Instance()->ChangeGamePhase(phase);
        engine_->RunFrames(240);
        ASSERT_EQ(GamePlayManager::Instance()->CurrentGamePhaseNo, phase);
        EXPECT_EQ(AllocationsOver(120), 0);
    }
}

}  // namespace
