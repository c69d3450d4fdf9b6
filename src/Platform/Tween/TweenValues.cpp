// Reading start values and writing eased values, per kind of tween.

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Tween/TweenWorld.h"

namespace ff::internal {
namespace {

Vector3 From3(const TweenValues& v) {
    return {v.from[0], v.from[1], v.from[2]};
}
Vector3 To3(const TweenValues& v) {
    return {v.to[0], v.to[1], v.to[2]};
}
Quaternion FromQ(const TweenValues& v) {
    return {v.from[0], v.from[1], v.from[2], v.from[3]};
}
Quaternion ToQ(const TweenValues& v) {
    return {v.to[0], v.to[1], v.to[2], v.to[3]};
}

void StoreFrom(TweenValues& v, Vector3 p) {
    v.from[0] = p.x;
    v.from[1] = p.y;
    v.from[2] = p.z;
}

void StoreFrom(TweenValues& v, Quaternion q) {
    v.from[0] = q.x;
    v.from[1] = q.y;
    v.from[2] = q.z;
    v.from[3] = q.w;
}

// A SplitMix64 step: the same input gives the same bits on every call, and neighbouring inputs
// give unrelated ones. SwingDirection relies on both, since it recomputes its random values each
// frame instead of storing them.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Keeps the top 24 bits, as many as a float holds exactly, and divides by 2^24. The result is at
// least 0 and stays below 1: the largest is 16777215 / 16777216.
float UnitFloat(uint64_t bits) {
    return static_cast<float>(bits >> 40) * (1.0f / 16777216.0f);
}

// Uniform over the unit sphere: an even height z and an even angle phi give every patch of equal
// area the same chance. The angle needs its own draw, hence the second Mix. The max keeps rounding
// from handing sqrt a negative number.
Vector3 RandomDirection(uint64_t bits) {
    float z = UnitFloat(bits) * 2.0f - 1.0f;
    float phi = UnitFloat(Mix(bits)) * 2.0f * kPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Direction of half-swing `swing`: swings alternate along one random axis, each one turned
// away from the straight line by up to `randomness` degrees. Pure in (seed, swing), so a
// shake needs no stored path.
Vector3 SwingDirection(uint32_t seed, int swing, float randomness) {
    Vector3 base = RandomDirection(Mix(seed));
    if (swing & 1) base = -base;
    if (randomness <= 0) return base;
    // The + 1 matters for swing 0: without it the product is 0, the bits equal those behind
    // `base`, and the cross product below has no direction.
    uint64_t bits = Mix(seed ^ (static_cast<uint64_t>(swing + 1) * 0xD1B54A32D192ED03ull));
    Vector3 axis = Vector3::Cross(base, RandomDirection(bits)).Normalized();
    // A proper axis has squared length 1. Less than half of that means the two directions were
    // nearly parallel, so the swing stays on the straight line.
    if (axis.SqrLength() < 0.5f) return base;
    // Maps 0..1 to -randomness..+randomness: with 90, a draw of 0.75 turns the swing by 45
    // degrees.
    float angle = (UnitFloat(Mix(bits + 1)) * 2.0f - 1.0f) * randomness;
    return Quaternion::AngleAxis(angle, axis) * base;
}

// Offset at eased progress `e`: `count` oscillations, each two half-swings that leave the
// rest point and come back, so the offset is 0 at the start, between swings and at the end.
Vector3 ShakeOffset(const TweenValues& v, float e) {
    if (e <= 0 || e >= 1) return {};  // exactly at rest, not sin(pi) in floats
    // Example: count 10 gives 20 half-swings. At e = 0.325, x is 6.5, so swing 6 is halfway (u =
    // 0.5), the sine is at its peak of 1, and fading out leaves 0.675 of the strength.
    int swings = 2 * static_cast<int>(v.count);
    float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(swings);
    // For e just below 1 the product can round up to `swings`; the min keeps the index on the last
    // half-swing.
    int swing = std::min(static_cast<int>(x), swings - 1);
    float u = x - static_cast<float>(swing);
    float amplitude = std::sin(kPi * u);
    if (v.fadeOut) amplitude *= 1.0f - std::clamp(e, 0.0f, 1.0f);
    // For shakes `to` holds the strength per axis, not an end value, and `param` the randomness.
    Vector3 offset = Vector3::Scale(SwingDirection(v.seed, swing, v.param), To3(v)) * amplitude;
    if (v.snapping) offset = {std::round(offset.x), std::round(offset.y), std::round(offset.z)};
    return offset;
}

// Height above the straight line of a jump at raw progress `p`: equal arcs, 0 at each landing.
float JumpArc(const TweenValues& v, float p) {
    if (p <= 0 || p >= 1) return 0;
    float u = p * static_cast<float>(v.count);
    float f = u - std::floor(u);
    // f * (1 - f) peaks at 0.25, so the factor 4 makes `param` the height of each arc. With count
    // 2, p = 0.25 gives f = 0.5, the top of the first arc.
    return 4.0f * v.param * f * (1.0f - f);
}

}  // namespace

void World::CaptureStart(uint32_t slot, Object* target) {
    TweenHot& h = hot_[slot];
    // Set before the value is read, so that a getter which completes this tween does not make
    // KillTween capture the start again.
    h.flags |= kStarted;
    if (h.kind == TweenKind::FloatField) {
        h.from = *h.field;
        return;
    }
    // A getter is user code: it may end this tween, so the slot stays put until it returns.
    PinTween(slot);
    // While pinned, DiscardTween postpones FreeTween, which would otherwise destroy the accessor
    // in the middle of its own call. Callers still compare the generation afterwards to learn
    // whether the tween ended.
    CaptureAccessorOrTransform(slot, target);
    UnpinTween(slot);
}

void World::CaptureAccessorOrTransform(uint32_t slot, Object* target) {
    TweenHot& h = hot_[slot];
    TweenValues& v = cold_[slot].values;
    Transform* t = nullptr;
    // Relies on the order of TweenKind: kinds from Position on animate a transform, and their
    // target must be a GameObject because the cast is unchecked. A new accessor kind belongs
    // before Position.
    if (target && h.kind >= TweenKind::Position) t = &static_cast<GameObject*>(target)->transform();
    switch (h.kind) {
        case TweenKind::FloatField:
            h.from = *h.field;
            break;
        case TweenKind::FloatAccessor:
            v.from[0] = std::get<AccessorPair<float>>(cold_[slot].accessors).get();
            break;
        case TweenKind::IntAccessor:
            v.from[0] =
                static_cast<float>(std::get<AccessorPair<int>>(cold_[slot].accessors).get());
            break;
        case TweenKind::Vector2Accessor: {
            Vector2 p = std::get<AccessorPair<Vector2>>(cold_[slot].accessors).get();
            v.from[0] = p.x;
            v.from[1] = p.y;
            break;
        }
        case TweenKind::Vector3Accessor:
            StoreFrom(v, std::get<AccessorPair<Vector3>>(cold_[slot].accessors).get());
            break;
        case TweenKind::Position:
        case TweenKind::Jump:
            StoreFrom(v, t->position());
            break;
        case TweenKind::LocalPosition:
        case TweenKind::ShakePosition:
            StoreFrom(v, t->localPosition());
            break;
        case TweenKind::LocalScale:
            StoreFrom(v, t->localScale());
            break;
        case TweenKind::Rotation:
            StoreFrom(v, t->rotation());
            break;
        case TweenKind::LocalRotation:
        case TweenKind::ShakeRotation:
            StoreFrom(v, t->localRotation());
            break;
    }
}

// `p` is progress within the current loop, before easing. The plain float formula is repeated in
// the fast path of Advance, so change both together. Example: from 2 to 6 with OutQuad at p = 0.5,
// e is 0.75 and the field becomes 5.
void World::ApplyProgress(uint32_t slot, float p, Object* target) {
    TweenHot& h = hot_[slot];
    if (h.kind == TweenKind::FloatField) {
        *h.field = h.from + (h.to - h.from) * EvaluateEase(h.ease, p);
        return;
    }
    PinTween(slot);  // a setter is user code, see CaptureStart
    ApplyOther(slot, p, target);
    UnpinTween(slot);
}

void World::ApplyOther(uint32_t slot, float p, Object* target) {
    TweenHot& h = hot_[slot];
    // Read before any setter runs: a setter may make tweens, growing the pool and moving `hot_`,
    // after which `h` dangles.
    const float e = EvaluateEase(h.ease, p);
    TweenCold& c = cold_[slot];
    const TweenValues& v = c.values;
    // Not clamped, so an ease that leaves 0..1 carries the value past its ends.
    auto lerp = [&v, e](int i) { return v.from[i] + (v.to[i] - v.from[i]) * e; };
    Transform* t = nullptr;
    if (target && h.kind >= TweenKind::Position) t = &static_cast<GameObject*>(target)->transform();
    switch (h.kind) {
        case TweenKind::FloatField:
            break;
        case TweenKind::FloatAccessor:
            std::get<AccessorPair<float>>(c.accessors).set(lerp(0));
            break;
        case TweenKind::IntAccessor:
            // Rounds to nearest, halves away from zero, where a plain cast would cut 2.9 down to
            // 2.
            std::get<AccessorPair<int>>(c.accessors).set(static_cast<int>(std::lround(lerp(0))));
            break;
        case TweenKind::Vector2Accessor:
            std::get<AccessorPair<Vector2>>(c.accessors).set(Vector2{lerp(0), lerp(1)});
            break;
        case TweenKind::Vector3Accessor:
            std::get<AccessorPair<Vector3>>(c.accessors).set(Vector3{lerp(0), lerp(1), lerp(2)});
            break;
        case TweenKind::Position:
            t->SetPosition({lerp(0), lerp(1), lerp(2)});
            break;
        case TweenKind::LocalPosition:
            t->SetLocalPosition({lerp(0), lerp(1), lerp(2)});
            break;
        case TweenKind::LocalScale:
            t->SetLocalScale({lerp(0), lerp(1), lerp(2)});
            break;
        case TweenKind::Rotation:
            t->SetRotation(Quaternion::SlerpUnclamped(FromQ(v), ToQ(v), e));
            break;
        case TweenKind::LocalRotation:
            t->SetLocalRotation(Quaternion::SlerpUnclamped(FromQ(v), ToQ(v), e));
            break;
        case TweenKind::Jump:
            t->SetPosition(Vector3{lerp(0), lerp(1), lerp(2)} + Vector3::Up() * JumpArc(v, p));
            break;
        case TweenKind::ShakePosition:
            // Added to the captured start, not to the current position, so offsets never pile up
            // and the zero offset at the end restores the start exactly.
            t->SetLocalPosition(From3(v) + ShakeOffset(v, e));
            break;
        case TweenKind::ShakeRotation:
            // Multiplied on the right, so the shake angles turn about the axes of the start
            // rotation.
            t->SetLocalRotation(FromQ(v) * Quaternion::Euler(ShakeOffset(v, e)));
            break;
    }
}

}  // namespace ff::internal
