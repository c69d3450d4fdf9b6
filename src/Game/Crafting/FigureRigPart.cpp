/*
 * Eases a bone between the placement captured by Initialize and its target anchor: Update moves
 * the blend value towards TargetLerpValue, then places the bone from it.
 */
#include "Game/Crafting/FigureRigPart.h"

#include <cmath>

namespace {

// Normalised linear blend of two rotations, the short way round.
ff::Quaternion Nlerp(ff::Quaternion a, ff::Quaternion b, float t) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation; flipping b when the dot is negative
    // avoids the long way round.
    const float s = dot < 0 ? -1.0f : 1.0f;
    ff::Quaternion q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t,
                     a.z + (s * b.z - a.z) * t, a.w + (s * b.w - a.w) * t};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-6f) return b;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void FigureRigPart::Initialize() {
    TargetLerpValue = 0.0f;
    lerpValue_ = 0.0f;
    startPos_ = transform().position();
    startRot_ = transform().rotation();
}

void FigureRigPart::Update() {
    ff::GameObject* target = TargetPos.Get();
    if (!target) return;
    // Clamped so a slow frame can't overshoot: 18 per second over 0.1 s gives 1.8, cut to 1.
    const float step = ff::Clamp01(movementSpeed_ * ff::Time::DeltaTime());
    lerpValue_ += (TargetLerpValue - lerpValue_) * step;
    const float blend = ff::Clamp01(lerpValue_);
    const ff::Transform& goal = target->transform();
    transform().SetPositionAndRotation(startPos_ + (goal.position() - startPos_) * blend,
                                       Nlerp(startRot_, goal.rotation(), blend));
}
