#include "Game/Flow/Utility.h"

#include "Platform/Tween/Tween.h"

ff::Routine Utility::DoScale(ff::Transform& transform, float duration) {
    ff::Tween::Kill(transform);
    const ff::Vector3 normal = transform.localScale();
    transform.SetLocalScale(ff::Vector3::Zero());
    ff::Sequence pop = ff::Tween::NewSequence();
    pop.Append(ff::Tween::Scale(transform, normal * kPopOvershoot, duration))
        .Append(ff::Tween::Scale(transform, normal, duration * kSettleFraction));
    co_await pop.WaitForEnd();
}
