#pragma once
// The scripted player's finger: where a touch lands and how a drag moves.
//
// Exact: the middle of what it aims at, straight drags over a set number of frames, frames of
// one length. The same touches on every machine, which tests and benchmarks compare.
// Human: as people touch: a point drawn from the visible object, drags at a person's speeds
// (300 to 1,500 pixels a second on a 1080-wide screen, scaled to the screen) along a slightly
// bent, jittered path, a short rest before lifting, frames of uneven length. Every draw comes
// from the hand's own generator, seeded from the run's seed, so a human run repeats as well
// and leaves the game's random source as it is.

#include <cstdint>
#include <optional>

#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/DrawList2D.h"

namespace ff::app {

enum class TouchStyle {
    Exact,  // middles, straight drags, even frames
    Human,  // drawn points, human speeds and jitter, uneven frames
};

class Hand {
  public:
    // Reference screen the exact gestures' points are written for.
    static constexpr float kReferenceWidth = 1080;

    explicit Hand(TouchStyle style = TouchStyle::Exact, uint64_t seed = 1);

    TouchStyle style() const { return style_; }
    bool IsHuman() const { return style_ == TouchStyle::Human; }

    // Screen pixels per pixel of the 1080-wide reference screen.
    static float ScreenScale();
    // A point of the 1080 x 1920 reference screen, on this screen.
    static Vector2 FromReference(Vector2 reference);
    // Where the main camera shows a world point.
    static Vector2 ScreenOf(Vector3 world);

    // A screen point whose touch reaches `target` (a collider of its own tree, not a
    // neighbour's); empty when no point tried does. Exact: the first of a few heights above
    // its origin; human: drawn from where its meshes are drawn.
    std::optional<Vector2> PointOn(GameObject& target);
    // A point on the drawn body of `target`, whether or not a collider is there. Exact: its
    // origin raised by `up` (scene units); human: drawn from the middle of its meshes.
    Vector2 PointOnBody(GameObject& target, float up);
    // Where a finger goes for `target`: exact, its origin raised by `up` (scene units); human,
    // a drawn point that reaches it (PointOn), else that raised origin.
    Vector2 AimAt(GameObject& target, float up);
    // Exact: `at`; human: a point within `referenceRadius` pixels (1080-wide screen) of it.
    Vector2 Near(Vector2 at, float referenceRadius);
    // A point on a screen widget's rectangle: exact its middle, human drawn from its middle.
    Vector2 PointIn(const Rect& rect);

    // A press and release at `at`: exact one frame down, human a tenth of a second or so.
    TouchScript Tap(Vector2 at);
    // Press at `from`, move to `to`, rest, release. Exact: `frames` even steps, then
    // `holdFrames` still. Human: as long as a drawn speed takes, then at least as long a rest
    // as `holdFrames` frames of 60 a second.
    TouchScript Drag(Vector2 from, Vector2 to, int frames, int holdFrames);

    // The length of the next frame, `step` being the engine's fixed one: exact `step`, human
    // up to a third shorter or longer, now and then two or three frames long.
    float FrameTime(float step);
    // Human: the moment a person takes before the next touch, in seconds; exact: none.
    float ReactionSeconds();

    // A whole number in [lo, hi) and a float in [lo, hi), from the hand's generator.
    int Range(int lo, int hi);
    float Uniform(float lo, float hi);

  private:
    uint64_t Next();  // splitmix64: the same numbers on every machine
    // Human: a point of the middle `share` (0 to 1) of `box`, drawn towards its middle.
    Vector2 DrawIn(const Rect& box, float share);

    TouchStyle style_;
    uint64_t state_;
};

}  // namespace ff::app
