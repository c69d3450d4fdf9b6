/*
 * Checks EvaluateEase from several sides: end points and continuity of single curves, symmetry
 * between the curves of a family, a handful of values worked out by hand, and the overshoot of
 * back and elastic. Two constant tables feed the loops, and the tests share no mutable state, so
 * their order doesn't matter. The symmetry checks compare curves with each other and would miss an
 * error that keeps the symmetry; the fixed values are there to catch that. Inside the loops a
 * failing curve is reported by its number in the enum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Tween/Ease.h"

namespace ff {
namespace {

// Written out by hand: a curve added to Ease is not covered by the first test until it is listed
// here too.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

// In, Out and InOut of one family. Back and elastic use their own constants for InOut.
struct Family {
    Ease in, out, inOut;
    // Back and elastic set this to false, which skips the half-height comparison for them but
    // keeps both symmetry checks.
    bool inOutIsScaledIn = true;
};
constexpr Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndStaysFinite) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f);
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.0f);  // clamped
        EXPECT_EQ(EvaluateEase(e, 1.5f), 1.0f);
        // Zero is the right predecessor for the first sample, because the curve was just checked
        // to start there.
        float previous = 0;
        for (int i = 1; i <= 1000; ++i) {
            float v = EvaluateEase(e, i / 1000.0f);
            // ASSERT rather than EXPECT: one broken curve would otherwise report up to a thousand
            // failures. It also ends the test, so later curves are not looked at.
            ASSERT_TRUE(std::isfinite(v));
            // The range is wider than 0 to 1 because back and elastic leave it on purpose.
            ASSERT_GT(v, -0.6f);
            ASSERT_LT(v, 1.6f);
            // No jumps: the curves are continuous (the steepest, expo and elastic, stay
            // below 0.05 per thousandth).
            ASSERT_LT(std::fabs(v - previous), 0.05f) << "at " << i / 1000.0f;
            previous = v;
        }
    }
}

TEST(EaseTest, OutMirrorsInAndInOutIsPointSymmetric) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(static_cast<int>(f.in));
        for (int i = 0; i <= 100; ++i) {
            float t = i / 100.0f;
            // For quad at t = 0.25: out gives 0.4375, and 1 - in(0.75) = 1 - 0.5625 gives the
            // same.
            EXPECT_NEAR(EvaluateEase(f.out, t), 1.0f - EvaluateEase(f.in, 1.0f - t), 2e-5f);
            // At t = 0.5 both sides use the same point, so this also forces the curve through 0.5.
            EXPECT_NEAR(EvaluateEase(f.inOut, t), 1.0f - EvaluateEase(f.inOut, 1.0f - t), 2e-5f);
            // The first half of InOut is In played at double speed, at half height.
            if (f.inOutIsScaledIn && t <= 0.5f) {
                // For quad at t = 0.25: half of in(0.5) = 0.25 is 0.125, the value KnownValues
                // expects as well.
                EXPECT_NEAR(EvaluateEase(f.inOut, t), 0.5f * EvaluateEase(f.in, 2 * t), 2e-5f);
            }
        }
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first landing
        {Ease::InOutCirc, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
}

TEST(EaseTest, BackAndElasticOvershoot) {
    float maxOutBack = 0, minInBack = 0;
    // The peak is searched on a grid of hundredths, so it may be missed slightly; the tolerance of
    // 0.01 below allows for that.
    for (int i = 0; i <= 100; ++i) {
        maxOutBack = std::max(maxOutBack, EvaluateEase(Ease::OutBack, i / 100.0f));
        minInBack = std::min(minInBack, EvaluateEase(Ease::InBack, i / 100.0f));
    }
    EXPECT_NEAR(maxOutBack, 1.1f, 0.01f);  // the classic 10 % overshoot
    EXPECT_NEAR(minInBack, -0.1f, 0.01f);
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace ff
