/*
 * Checks an animation clip's keyframe curves and events without an engine or a scene. The curve
 * tests add keys under an object path, fetch the curve and sample it at chosen times. The event
 * tests step a running play time through CollectEvents, so neighbouring steps share a boundary and
 * a missed or doubled event shows up in the list of names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Animation/AnimationClip.h"

namespace ff {
namespace {

TEST(TransformCurveTest, InterpolatesBetweenKeysAndHoldsOutside) {
    AnimationClip clip("Move");
    // Added out of order on purpose: keys are kept sorted.
    clip.AddPositionKey("Arm", 2.0f, {4, 0, 0}).AddPositionKey("Arm", 0.0f, {0, 0, 0});
    clip.AddPositionKey("Arm", 1.0f, {1, 2, 0});
    const TransformCurve* curve = clip.FindCurve("Arm", AnimatedProperty::LocalPosition);
    ASSERT_NE(curve, nullptr);
    struct Case {
        float time;
        Vector3 expected;
    };
    // Times before the first key or after the last take that key's value. Between keys the mix is
    // linear: 1.5 lies halfway from (1, 2, 0) to (4, 0, 0), which gives (2.5, 1, 0).
    for (const Case& c : {Case{-1.0f, {0, 0, 0}}, Case{0.5f, {0.5f, 1, 0}}, Case{1.0f, {1, 2, 0}},
                          Case{1.5f, {2.5f, 1, 0}}, Case{3.0f, {4, 0, 0}}}) {
        Vector3 v = curve->SampleVector(c.time);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << "t=" << c.time;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << "t=" << c.time;
    }
    EXPECT_FLOAT_EQ(clip.length(), 2.0f);

    // With Constant a key's value holds until the next key, so 1.9 still gives the key at 1. The
    // curve pointer fetched earlier has to reflect this change and the key replaced below.
    clip.SetInterpolation("Arm", AnimatedProperty::LocalPosition, Interpolation::Constant);
    EXPECT_EQ(curve->SampleVector(1.9f), (Vector3{1, 2, 0}));

    clip.AddPositionKey("Arm", 1.0f, {9, 9, 9});
    EXPECT_EQ(curve->keyCount(), 3u) << "a key at an existing time replaces it";
}

TEST(TransformCurveTest, RotationsSlerpAlongTheShortWay) {
    AnimationClip clip("Turn");
    clip.AddEulerKey("", 0.0f, {0, 0, 0}).AddEulerKey("", 1.0f, {0, 90, 0});
    const TransformCurve* curve = clip.FindCurve("", AnimatedProperty::LocalRotation);
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(Quaternion::Angle(curve->SampleRotation(0.5f), Quaternion::Euler(0, 45, 0)), 0.0f,
                0.05f);
}

// Counts how often each event name is collected while stepping play time in `steps`.
std::vector<std::string> Collect(const AnimationClip& clip, const std::vector<double>& steps) {
    std::vector<std::string> names;
    std::vector<const AnimationEvent*> out;
    double t = 0;
    bool first = true;
    for (double step : steps) {
        out.clear();
        // The first step alone includes its start time. Without that the event at 0 would be lost;
        // if later steps did the same, an event on a shared boundary would be collected twice.
        clip.CollectEvents(t, t + step, first, out);
        for (const auto* e : out) names.push_back(e->functionName);
        t += step;
        first = false;
    }
    return names;
}

TEST(AnimationClipEventsTest, EachPassFiresAnEventExactlyOnce) {
    using Names = std::vector<std::string>;
    AnimationClip once("Open");
    once.SetLength(1.0f);
    once.AddEvent(0.0f, "Start").AddEvent(0.5f, "Hit").AddEvent(1.0f, "End");

    // Many small frames, one frame larger than the clip, frames landing exactly on events.
    EXPECT_EQ(Collect(once, std::vector<double>(90, 1.0 / 60.0)), (Names{"Start", "Hit", "End"}));
    EXPECT_EQ(Collect(once, {3.0}), (Names{"Start", "Hit", "End"}));
    EXPECT_EQ(Collect(once, {0.5, 0.5, 0.5}), (Names{"Start", "Hit", "End"}));

    // Backwards over the clip is another pass, in reverse order.
    EXPECT_EQ(Collect(once, {0.75, -0.5}), (Names{"Start", "Hit", "Hit"}));

    AnimationClip loop("Walk", true);
    loop.SetLength(1.0f);
    loop.AddEvent(0.25f, "Step");
    EXPECT_EQ(Collect(loop, {2.5}).size(), 3u) << "one step over 2.5 loops passes it three times";
    EXPECT_EQ(Collect(loop, std::vector<double>(150, 1.0 / 60.0)).size(), 3u);
    // The steps end at 0.25, 1.25 and 2.25, exactly on the event in each loop, so a step has to
    // include its end time.
    EXPECT_EQ(Collect(loop, {0.25, 1.0, 1.0}).size(), 3u);
}

}  // namespace
}  // namespace ff
