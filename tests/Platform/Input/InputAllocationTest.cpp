// Frames with fingers going down, moving and lifting must not touch the heap: a player's
// touches are the frames that most need to stay even.

#include <gtest/gtest.h>

#include "Platform/Input/Input.h"
#include "Support/CountingAllocator.h"

namespace ff {
namespace {

TEST(InputAllocationTest, FramesOfTouchesAndMouseDragsAllocateNothing) {
    Input::Reset();
    const long before = ff::testing::AllocationCount();
    for (int frame = 0; frame < 200; ++frame) {
        const float x = static_cast<float>(frame % 50);
        switch (frame % 5) {
            case 0:
                Input::InjectMouseDown({x, 10});
                Input::InjectTouch(1, PointerAction::Down, {x, 20});
                Input::InjectTouch(2, PointerAction::Down, {x, 30});
                break;
            case 1:
            case 2:
                Input::InjectMouseMove({x + 1, 11});
                Input::InjectTouch(1, PointerAction::Move, {x + 2, 21});
                Input::InjectTouch(2, PointerAction::Move, {x + 3, 31});
                break;
            case 3:
                // A press and its release in one frame: the release waits for the next.
                Input::InjectTouch(3, PointerAction::Down, {x, 40});
                Input::InjectTouch(3, PointerAction::Up, {x, 40});
                Input::InjectMouseUp({x, 12});
                break;
            default:
                Input::InjectTouch(1, PointerAction::Up, {x, 22});
                Input::InjectTouch(2, PointerAction::Cancel, {x, 32});
                break;
        }
        Input::Sample();
    }
    EXPECT_EQ(ff::testing::AllocationCount() - before, 0);
    EXPECT_GT(Input::SampledFrames(), 0u);
}

}  // namespace
}  // namespace ff
