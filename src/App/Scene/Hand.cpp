/*
 * Turns a scripted player's aims into screen points, touch scripts and frame lengths, in an exact
 * or a human manner. Aiming projects a world position through the main camera or draws a point
 * from the target's screen box, and where it matters a ray cast checks what the touch would hit.
 * Tap and Drag then lay such points out over frames. Human choices all advance one generator
 * state, so the number and order of calls decide what later calls return; the exact manner draws
 * nothing from it.
 */
#include "App/Scene/Hand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/MeshRenderer.h"

namespace ff::app {
namespace {

// A person's drag on a 1080-wide screen, pixels a second.
constexpr float kSlowestDrag = 300, kFastestDrag = 1500;
// A finger wavers a few reference pixels a few times a second: slow beside a drag, so the
// wobble never turns a drag back, whatever the frame rate.
constexpr float kWobblePixels = 3;
// The fastest wobble moves at most 2 pi x 6 x 3, about 113 reference pixels a second on either
// axis, against 300 for the slowest drag.
constexpr float kSlowestWobble = 3, kFastestWobble = 6;  // times a second
constexpr int kPointsTried = 24;  // drawn points before a human aim falls back to the exact one

// Walks up from the hit object, so a collider on a child counts as the target while one on the
// target's parent does not. A null hit gives false.
bool IsInTree(const GameObject* hit, const GameObject& target) {
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (t == &target.transform()) return true;
    return false;
}

// A point where the ray meets another object's collider is refused. Without a main camera nothing
// is reached.
bool Reaches(Vector2 at, const GameObject& target) {
    Camera* camera = Camera::main();
    RaycastHit hit;
    return camera && Physics::Raycast(camera->ScreenPointToRay(at), hit) &&
           IsInTree(hit.gameObject, target);
}

// The screen rectangle around the drawn meshes of `target`; empty when it draws nothing.
std::optional<Rect> ScreenBox(GameObject& target) {
    Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    std::optional<Rect> box;
    for (MeshRenderer* mesh : target.GetComponentsInChildren<MeshRenderer>()) {
        const Bounds b = mesh->worldBounds();
        // The three bits of `corner` choose the max or min side on x, y and z: 5 is binary 101, so
        // max x, min y, max z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 world{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                corner & 4 ? b.max.z : b.min.z};
            const Vector3 p = camera->WorldToScreenPoint(world);
            if (p.z <= 0) continue;  // behind the camera
            if (!box) {
                // The first corner in front of the camera starts a box of no size, which later
                // corners stretch. Corners that all lie behind leave it empty.
                box = Rect{p.x, p.y, 0, 0};
                continue;
            }
            const float x0 = std::min(box->x, p.x), y0 = std::min(box->y, p.y);
            const float x1 = std::max(box->xMax(), p.x), y1 = std::max(box->yMax(), p.y);
            box = Rect{x0, y0, x1 - x0, y1 - y0};
        }
    }
    return box;
}

}  // namespace

// Equal seeds start equal sequences, and the xor keeps different seeds different.
Hand::Hand(TouchStyle style, uint64_t seed) : style_(style), state_(seed ^ 0x9e3779b97f4a7c15ull) {}

float Hand::ScreenScale() {
    return static_cast<float>(Screen::Width()) / kReferenceWidth;
}

Vector2 Hand::FromReference(Vector2 reference) {
    // Both axes scale by the width alone: on a 720-wide screen (540, 960) becomes (360, 640),
    // whatever the height.
    return reference * ScreenScale();
}

Vector2 Hand::ScreenOf(Vector3 world) {
    Camera* camera = Camera::main();
    const Vector3 p = camera ? camera->WorldToScreenPoint(world) : Vector3{};
    return {p.x, p.y};
}

std::optional<Vector2> Hand::PointOn(GameObject& target) {
    if (IsHuman()) {
        // The box also covers gaps and neighbours in front, so each drawn point is tested. If all
        // of them miss, the exact heights below are tried.
        if (std::optional<Rect> box = ScreenBox(target))
            for (int i = 0; i < kPointsTried; ++i)
                if (const Vector2 at = DrawIn(*box, 0.8f); Reaches(at, target)) return at;
    }
    for (float up : {0.5f, 0.25f, 0.75f, 1.0f, 0.1f}) {
        const Vector2 at = ScreenOf(target.transform().position() + Vector3{0, up, 0});
        if (Reaches(at, target)) return at;
    }
    return std::nullopt;
}

// No ray is cast here, so something else may lie in front of the point.
Vector2 Hand::PointOnBody(GameObject& target, float up) {
    if (IsHuman())
        if (std::optional<Rect> box = ScreenBox(target)) return DrawIn(*box, 0.7f);
    return ScreenOf(target.transform().position() + Vector3{0, up, 0});
}

Vector2 Hand::AimAt(GameObject& target, float up) {
    if (IsHuman())
        if (std::optional<Vector2> at = PointOn(target)) return *at;
    return ScreenOf(target.transform().position() + Vector3{0, up, 0});
}

Vector2 Hand::Near(Vector2 at, float referenceRadius) {
    if (!IsHuman()) return at;
    // The square root spreads the points evenly over the disc: a draw of 0.25 gives half the
    // radius, and that inner circle holds a quarter of the area.
    const float radius = referenceRadius * ScreenScale() * std::sqrt(Uniform(0, 1));
    const float angle = Uniform(0, 2 * std::numbers::pi_v<float>);
    return at + Vector2{std::cos(angle), std::sin(angle)} * radius;
}

Vector2 Hand::PointIn(const Rect& rect) {
    return IsHuman() ? DrawIn(rect, 0.6f) : rect.center();
}

TouchScript Hand::Tap(Vector2 at) {
    int downFrames = 1;
    if (IsHuman()) {
        const float step = Engine::Current().config().headlessDeltaTime;
        // With a step of 1/60 second this gives 3 to 9 frames. The lower bound keeps the finger
        // down for a frame when the step is long.
        downFrames = std::max(1, static_cast<int>(std::lround(Uniform(0.05f, 0.15f) / step)));
    }
    TouchScript script;
    script.Tap(0, at, downFrames);
    return script;
}

TouchScript Hand::Drag(Vector2 from, Vector2 to, int frames, int holdFrames) {
    TouchScript script;
    script.Press(0, from);
    if (!IsHuman()) {
        script.Drag(0, frames, from, to).Release(frames + holdFrames);
        return script;
    }
    const float step = Engine::Current().config().headlessDeltaTime;
    const float speed = Uniform(kSlowestDrag, kFastestDrag) * ScreenScale();
    const float distance = Vector2::Distance(from, to);
    const int settle = std::max(1, static_cast<int>(std::lround(Uniform(0.02f, 0.08f) / step)));
    // 900 pixels at 900 pixels a second with a step of 1/60 second take 60 frames. At least two
    // are used, even when both ends are the same point.
    const int moving = std::max(2, static_cast<int>(std::lround(distance / speed / step)));
    // A finger's path bows a little to one side and wavers; it starts and stops gently.
    const Vector2 along = distance > 0 ? (to - from) / distance : Vector2{1, 0};
    const Vector2 side{-along.y, along.x};
    // The bow is at most 6% of the distance to either side: 30 pixels for a drag of 500.
    const float bow = Uniform(-0.06f, 0.06f) * distance;
    constexpr float pi = std::numbers::pi_v<float>;
    const float wobble = kWobblePixels * ScreenScale();
    const Vector2 wobbleRate{2 * pi * Uniform(kSlowestWobble, kFastestWobble),
                             2 * pi * Uniform(kSlowestWobble, kFastestWobble)};
    const Vector2 wobblePhase{Uniform(0, 2 * pi), Uniform(0, 2 * pi)};
    for (int f = 1; f <= moving; ++f) {
        const float t = static_cast<float>(f) / moving, seconds = f * step;
        // Half even motion, half smoothstep: at t = 0.25 the finger has covered about 0.203 of the
        // way. The even half keeps it moving at both ends.
        const float eased = 0.5f * t + 0.5f * t * t * (3 - 2 * t);
        // The bow and the wobble fade in and out, so the drag starts and ends where aimed.
        const float swell = std::sin(pi * t);
        const Vector2 waver{std::sin(wobbleRate.x * seconds + wobblePhase.x),
                            std::sin(wobbleRate.y * seconds + wobblePhase.y)};
        script.MoveTo(settle + f,
                      from + (to - from) * eased + side * (bow * swell) + waver * (wobble * swell));
    }
    // `holdFrames` is read at 60 a second whatever the engine's step, so 30 means half a second,
    // plus the drawn rest.
    const float rest = std::max(holdFrames / 60.0f, 0.0f) + Uniform(0.05f, 0.2f);
    script.Release(settle + moving + std::max(1, static_cast<int>(std::lround(rest / step))));
    return script;
}

float Hand::FrameTime(float step) {
    if (!IsHuman()) return step;
    // About one frame in fifty is long. Range leaves out its upper end, so the factor is 2 or 3.
    if (Uniform(0, 1) < 0.02f) return step * static_cast<float>(Range(2, 4));
    return step * Uniform(0.67f, 1.33f);
}

float Hand::ReactionSeconds() {
    return IsHuman() ? Uniform(0.05f, 0.35f) : 0.0f;
}

int Hand::Range(int lo, int hi) {
    // An empty range gives `lo` without a draw, so the generator state stays as it was.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo));
}

float Hand::Uniform(float lo, float hi) {
    // The top 24 bits are as many as a float holds exactly; divided by 2^24 they run from 0 to
    // just under 1.
    const float unit = static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * unit;
}

uint64_t Hand::Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// `lean` stays within half of `share` either way: with 0.8 and a box 100 wide, the point falls
// between 10 and 90.
Vector2 Hand::DrawIn(const Rect& box, float share) {
    // The mean of two draws leans towards the middle, as a finger aiming at a thing does.
    auto lean = [&] { return (Uniform(-0.5f, 0.5f) + Uniform(-0.5f, 0.5f)) * 0.5f * share; };
    return {box.x + box.width * (0.5f + lean()), box.y + box.height * (0.5f + lean())};
}

}  // namespace ff::app
