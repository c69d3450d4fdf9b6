// Rules of the crafting stages that the end-to-end runs pass through too quickly to pin down:
// the opening animation's speed per swipe, the pose blend along the handle's path, and where a
// drop is aimed.

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePaintingZoomManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/GameTestFixture.h"

namespace {

using Directions = FigurePackageOpeningGameplayManager::OpeningDirections;

class CraftingStageRulesTest : public game_test::GameTest {
  protected:
    // The scene gets one frame after loading, so the tests fetch their managers only once it has
    // run.
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
    }
};

// The expected speeds fit 0.5 times the cosine of the swipe's angle from the x axis, signed by the
// chosen side while the clip time lies between 0 and 1. Outside that range the sign leads back
// into the clip, whichever way the finger moves.
TEST_F(CraftingStageRulesTest, OpeningSpeedFollowsTheSideTheSlantAndTheClipsEnds) {
    FigurePackageOpeningGameplayManager* opening =
        game()->FigurePackageOpeningGameplayManager.Get();
    // A delta of (10, 17.32) is 20 long, so the cosine is 10 / 20 = 0.5 and the expected speed 0.5
    // * 0.5 = 0.25.
    const float sixty = 10.0f * std::tan(60.0f * ff::kDeg2Rad);
    struct Case {
        const char* what;
        Directions side;
        ff::Vector2 delta;
        float normalizedTime;
        float speed;
    };
    const Case cases[] = {
        {"along x towards the side", Directions::Right, {10, 0}, 0.3f, 0.5f},
        {"60 degrees from x", Directions::Right, {10, sixty}, 0.3f, 0.25f},
        {"the other way plays back", Directions::Right, {-10, 0}, 0.3f, -0.5f},
        {"left side mirrored", Directions::Left, {-10, 0}, 0.3f, 0.5f},
        {"before the clip: forwards", Directions::Right, {-10, 0}, -0.1f, 0.5f},
        {"past the clip: backwards", Directions::Right, {10, 0}, 1.1f, -0.5f},
        {"a finger held still", Directions::Right, {0.05f, 0}, 0.3f, 0.0f},
        {"no side chosen", Directions::None, {10, 0}, 0.3f, 0.0f},
        {"straight up", Directions::Right, {0, 10}, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        opening->OpeningDirection = c.side;
        EXPECT_NEAR(opening->OpeningSpeedFor(c.delta, c.normalizedTime), c.speed, 1e-4f) << c.what;
    }
}

TEST_F(CraftingStageRulesTest, PoseBlendReachesOneExactlyOnTheGoal) {
    ff::GameObject* holder = ff::GameObject::Create("Pose");
    auto* pose = holder->AddComponent<FigurePose>();
    pose->HoldObject = ff::GameObject::Create("HoldObject", holder);
    pose->TargetPosForHoldObject = ff::GameObject::Create("Goal", holder);
    const ff::Vector3 start{0, 1, 0}, goal{0, 3, 0};
    pose->TargetPosForHoldObject->transform().SetPosition(goal);
    struct Case {
        float along;  // share of the way from start to goal
        float blend;
    };
    // While the handle is short of the goal, the blend's end point lies beyond the goal by 1.5
    // times the share still to go: 1 + 1.5 * 0.5 = 1.75 at half way, 1.375 at 0.75. The overshoot
    // is gone at 1.0, so there the blend is exactly 1.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.5f, 0.5f / 1.75f}, {0.75f, 0.75f / 1.375f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        const ff::Vector3 handle = ff::Vector3::Lerp(start, goal, c.along);
        // The handle has to move before GetHoldObjectTargetPos(false) is called, because the end
        // point it returns depends on where the handle is.
        pose->HoldObject->transform().SetPosition(handle);
        EXPECT_NEAR(FigurePosingGameplayManager::InverseLerp(
                        start, pose->GetHoldObjectTargetPos(false), handle),
                    c.blend, 1e-4f)
            << c.along;
    }
    EXPECT_EQ(pose->GetHoldObjectTargetPos(true), goal);
}

TEST_F(CraftingStageRulesTest, TheDropFloatsAboveTheFingerHigherInZoom) {
    DropPaintingGameplayManager* painting = game()->DropPaintingGameplayManager.Get();
    ff::Screen::SetSize(1080, 1920);
    painting->Initialize();
    EXPECT_NEAR(painting->AimPoint({100, 300}).y, 300 + 224, 1e-3f);
    FigurePaintingZoomManager* zoom = FigurePaintingZoomManager::Instance();
    ASSERT_NE(zoom, nullptr);
    // The flag changes without another Initialize, so AimPoint has to take the zoom state into
    // account on each call: the same finger at y 300 now aims at 556 instead of 524.
    zoom->IsInZoomMode = true;
    EXPECT_NEAR(painting->AimPoint({100, 300}).y, 300 + 256, 1e-3f);
    // A figure without a head: the head zoom does nothing.
    zoom->IsInZoomMode = false;
    zoom->ZoomInToHead();
    EXPECT_FALSE(zoom->InHeadZoom);
}

}  // namespace
