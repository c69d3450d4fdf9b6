/*
 * Checks the aiming arrow from its parts up to the whole. The path and the choice of the raised
 * middle point are plain calculations and need no scene. In the scene test the arrow updates a
 * curve, and a placer lays dots along it under a holder, with the head in the last place.
 */
#include <gtest/gtest.h>

#include "Game/GameTestFixture.h"
#include "Game/Meta/TargetPointerArrow.h"

namespace game_test {
namespace {

TEST(BezierPathTest, PassesThroughEveryPointWithEvenDistances) {
    const ff::Vector3 a{0, 0, 0}, b{2, 4, 3}, c{4, 0, 6};
    BezierPath path({a, b, c});
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_EQ(path.PointAtDistance(0), a);
    EXPECT_NEAR(ff::Vector3::Distance(path.PointAtDistance(path.Length()), c), 0.0f, 1e-4f);
    float nearest = 1e9f;
    for (float d = 0; d <= path.Length(); d += 0.01f)
        nearest = std::min(nearest, ff::Vector3::Distance(path.PointAtDistance(d), b));
    // The walk goes in steps of 0.01, so even a path exactly through b is sampled only near it.
    EXPECT_LT(nearest, 0.02f);
    // A curve through b can't be shorter than the two straight lines; the small margin covers
    // rounding.
    EXPECT_GT(path.Length(), ff::Vector3::Distance(a, b) + ff::Vector3::Distance(b, c) - 1e-3f);
    EXPECT_TRUE(BezierPath({a}).IsEmpty());
}

TEST(TargetPointerArrowTest, MiddlePointStaysBetweenTheEndsInDepth) {
    struct Case {
        ff::Vector3 start, end;
        float expectedZ;
    };
    // Depth is halfway less one, held between the ends. First case: 5 - 1 = 4. Second: 0.5 - 1 =
    // -0.5, raised to 0. Fourth: 0.75 - 1 = -0.25, raised to 0.5.
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 10}, 4.0f},    // ahead: halfway, one unit toward the attacker
        {{0, 0, 0}, {2, 0, 1}, 0.0f},     // close ahead: held at the attacker
        {{0, 0, 10}, {2, 0, 0}, 4.0f},    // behind: the limits swap, no undefined clamp
        {{0, 0, 1}, {0, 0, 0.5f}, 0.5f},  // just behind: held at the target
    };
    for (const Case& c : cases) {
        const ff::Vector3 m = TargetPointerArrow::MiddlePoint(c.start, c.end, 4.0f);
        EXPECT_FLOAT_EQ(m.z, c.expectedZ);
        EXPECT_FLOAT_EQ(m.y, 4.0f);
        EXPECT_FLOAT_EQ(m.x, (c.start.x + c.end.x) / 2);
    }
}

class ArrowSceneTest : public GameTest {};

TEST_F(ArrowSceneTest, DotsFollowTheArcAndTheHeadTakesTheLastPlace) {
    LoadScene();
    Frames(1);
    ff::Scene& scene = engine().scene();
    ff::GameObject* root = scene.CreateObject("Arrow");
    auto* arrow = root->AddComponent<TargetPointerArrow>();
    auto* curve = root->AddComponent<BezierCurve>();
    ff::GameObject* holder = scene.CreateObject("Dots", root);
    // Starts hidden, so that the check after UpdateArrow proves the arrow shows it.
    holder->SetActive(false);
    auto* placer = root->AddComponent<PathDotPlacer>();
    placer->Curve = curve;
    placer->Holder = holder;
    placer->DotTemplate = std::make_shared<ff::Prefab>("Dot", [](ff::GameObject&) {});
    placer->HeadTemplate = std::make_shared<ff::Prefab>("Head", [](ff::GameObject&) {});
    arrow->Curve = curve;
    arrow->Placer = placer;

    arrow->UpdateArrow({0, 0, 0}, {0, 0, 10});
    EXPECT_TRUE(holder->activeSelf());
    // Spacing |4 - 0| / 10 + 1.25 = 1.65 along the curve.
    const size_t expected = static_cast<size_t>(curve->path().Length() / 1.65f) + 1;
    EXPECT_EQ(placer->DotCount(), expected);
    ASSERT_EQ(holder->childCount(), expected + 1);  // the replaced dot goes at the frame's end
    Frames(1);
    ASSERT_EQ(holder->childCount(), expected);
    EXPECT_EQ(holder->children().back()->name(), "Head");
    EXPECT_EQ(holder->children().front()->transform().position(), (ff::Vector3{0, 0, 0}));

    arrow->UpdateArrow({0, 0, 10}, {0, 0, 0});  // aiming behind rebuilds without fault
    Frames(1);
    // After the frame only the new set is left; dots of the first aim would make the counts
    // differ.
    EXPECT_EQ(holder->childCount(), placer->DotCount());
    arrow->Hide();
    EXPECT_FALSE(holder->activeSelf());
}

}  // namespace
}  // namespace game_test
