/*
 * EvaluateEase settles the ends first, then a switch picks one closed formula for the progress
 * strictly between them. The mirrored progress u = 1 - t lets an Out curve reuse its In formula as
 * one minus the value at u. An InOut curve joins two half-size copies that meet at 0.5 when t is
 * 0.5. Bounce is built the other way round, with the Out form in a helper and the other two
 * derived from it. Nothing is stored between calls.
 */
#pragma once
// Easing curves: progress in [0, 1] to eased progress. Every curve maps 0 to 0 and 1 to 1;
// back and elastic overshoot in between. Inline because the tween loop calls it per tween.

#include <cmath>
#include <cstdint>

namespace ff {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace internal {

// Four parabolas of equal steepness, each joining the next at height 1. n equals d * d, so the
// first one reaches exactly 1 at t = 1 / d.
inline float EaseOutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        // Recentres on the arc's lowest point. The arc ends 0.5 / d to either side, where n * t *
        // t is 0.25, and 0.25 + 0.75 is 1 again. The later arcs halve that width each time, so
        // their offsets are 1 - 0.0625 and 1 - 0.015625.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

inline float Pow5(float t) {
    return t * t * t * t * t;
}

}  // namespace internal

// `t` outside [0, 1] is clamped.
inline float EvaluateEase(Ease ease, float t) {
    constexpr float kPiF = 3.14159265358979323846f;
    constexpr float kBack = 1.70158f;
    // The larger factor makes up for the halving in InOutBack: both back curves dip to about -0.1.
    constexpr float kBackInOut = kBack * 1.525f;
    // The sine is fed 10 * t, so one swing lasts 0.3 of the progress.
    constexpr float kElastic = 2.0f * kPiF / 3.0f;
    constexpr float kElasticInOut = 2.0f * kPiF / 4.5f;
    // The ends need exact values: the InExpo formula would give about 0.001 at 0. Beyond 1, the
    // square roots of the circular curves would get a negative argument.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPiF * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPiF * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(kPiF * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            // The factor makes both halves reach 0.5 in the middle; t = 0.25 gives 0.125 and t =
            // 0.75 gives 0.875. Higher powers need 4, 8 and 16 for the same join.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        case Ease::InQuint:
            return internal::Pow5(t);
        case Ease::OutQuint:
            return 1.0f - internal::Pow5(u);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * internal::Pow5(t) : 1.0f - 16.0f * internal::Pow5(u);
        case Ease::InExpo:
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f
                            : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - u * u);
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                            : (std::sqrt(1.0f - 4.0f * u * u) + 1.0f) * 0.5f;
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack:
            return 1.0f - u * u * ((kBack + 1.0f) * u - kBack);
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float s = 2.0f * t;
                return s * s * ((kBackInOut + 1.0f) * s - kBackInOut) * 0.5f;
            }
            float s = 2.0f * u;
            return 1.0f - s * s * ((kBackInOut + 1.0f) * s - kBackInOut) * 0.5f;
        }
        case Ease::InElastic:
            // The 10.75 puts the sine at -1 when t is 1, so the curve arrives at exactly 1.
            return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElastic);
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
        case Ease::InOutElastic:
            // At t = 0.5 the sine is -1 in both branches, giving 0.5 from either side.
            return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) *
                                std::sin((20.0f * t - 11.125f) * kElasticInOut)) *
                                  0.5f
                            : std::exp2(-20.0f * t + 10.0f) *
                                      std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f +
                                  1.0f;
        case Ease::InBounce:
            return 1.0f - internal::EaseOutBounce(u);
        case Ease::OutBounce:
            return internal::EaseOutBounce(t);
        case Ease::InOutBounce:
            // Each half rescales t to the helper's full range; t = 0.25 gives (1 - 0.765625) *
            // 0.5, about 0.117.
            return t < 0.5f ? (1.0f - internal::EaseOutBounce(1.0f - 2.0f * t)) * 0.5f
                            : (1.0f + internal::EaseOutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a value without a case above, which then eases linearly.
    return t;
}

}  // namespace ff
