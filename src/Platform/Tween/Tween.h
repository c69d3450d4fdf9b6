#pragma once
// Value animations (tweens) and sequences of them, advanced once per frame in the engine's
// tween stage. This is the public header of the folder.
//
// Sections: 1. options  2. TweenHandle  3. Sequence  4. Tween (factories, control by target,
// set-up)
//
// Style. Every animation is made by a `Tween::` factory named after what it animates and
// returns a `TweenHandle` whose setters chain:
//
//   Tween::Move(t, {0, 2, 0}, 0.5f).SetEase(Ease::InOutSine).SetDelay(0.2f).OnComplete(done);
//   Tween::Scale(button, 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo);  // endless pulse
//   Sequence pop = Tween::NewSequence();
//   pop.Append(Tween::Scale(t, 1.1f, 0.25f)).Append(Tween::Scale(t, 1.0f, 0.1f));
//   co_await pop.WaitForEnd();
//   Tween::Kill(t);  // stops everything that animates t's object, at once
//
// Rules that hold for every tween:
// - The start value is read when the tween starts (after its delay; in a sequence, when the
//   sequence reaches it), so chained tweens on one value continue from where the last ended.
// - Durations are seconds of the game clock (stopped while Time's timeScale is 0);
//   `SetUpdate(true)` runs a tween or sequence on the real clock instead (UI during an ad).
// - Every tween has a target: the object of a transform, a component, or nothing for the
//   unbound `Float` form. A tween whose target is destroyed stops by itself (checked each
//   step; an object asked to be destroyed counts as gone at once) and never writes to it
//   again; it fires no callback, since its target is gone.
// - Handles are weak (slot + generation): once a tween ended or was killed they read as
//   invalid and every call on them does nothing.
// - A tween made before the tween stage of a frame advances in that frame; one made inside a
//   tween callback first advances in the next frame. A tween or sequence with no options
//   changed starts at once with ease out-quad, no delay, one loop.
// - Callbacks run on the main thread inside the tween stage (or inside Kill/Complete); they
//   may make, kill and complete tweens. Order within one tween: OnUpdate, then OnComplete.
// - Set a tween's options before adding it to a sequence; from then on the sequence plays it.
// - Capacity for 750 tweens and 75 sequences alive at once is reserved at start-up; going past
//   it grows the pools (with a warning the first time). Making, running and ending tweens
//   inside the capacity allocates nothing: callbacks and accessors are stored inline
//   (`TweenCallback` holds 48 bytes of captures; a larger capture does not compile).
//
// Main thread only.

#include <concepts>
#include <cstdint>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Tween/Ease.h"
#include "Platform/Tween/InplaceFunction.h"

namespace ff {

class Engine;
class Transform;
namespace internal {
struct HandleAccess;
}

// ---------------------------------------------------------------------------------------------
// 1. Options
// ---------------------------------------------------------------------------------------------

enum class LoopType : uint8_t {
    Restart,  // each loop plays from the start value to the end value again
    Yoyo,     // every second loop plays backwards, so two loops end where they began
};

using TweenCallback = InplaceFunction<void()>;
template <class T>
using TweenGetter = InplaceFunction<T()>;
template <class T>
using TweenSetter = InplaceFunction<void(T)>;

// Shape of a shake. The shake ends where it began.
struct ShakeDef {
    Vector3 strength{1, 1, 1};  // largest offset per axis: scene units, or degrees for rotation
    int vibrato = 10;           // oscillations over the whole shake, 1 or more
    float randomness = 90;      // degrees, 0..180: how far each swing strays from the last one's
                                // opposite direction (0 = straight back and forth)
    bool snapping = false;      // position shakes only: round offsets to whole units
    bool fadeOut = true;        // swings shrink to nothing towards the end
};

constexpr int kDefaultTweenCapacity = 750;
constexpr int kDefaultSequenceCapacity = 75;

// ---------------------------------------------------------------------------------------------
// 2. TweenHandle: weak handle to one tween; setters return the handle for chaining.
// ---------------------------------------------------------------------------------------------

class TweenHandle {
  public:
    TweenHandle() = default;

    // True from creation until the tween completed or was killed.
    [[nodiscard]] bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetDelay(float seconds) const;  // before the first loop only; 0 or more
    // `loops`: number of plays, 1 or more, or -1 for endless (not inside a sequence).
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    TweenHandle SetUpdate(bool unscaledTime) const;        // true = real clock
    TweenHandle OnUpdate(TweenCallback callback) const;    // after every step that writes
    TweenHandle OnComplete(TweenCallback callback) const;  // once, after the last loop

    // Stops at once. With `complete`, first jumps to the end value and fires OnComplete.
    void Kill(bool complete = false) const;
    // Jumps to the end value and fires OnComplete. An endless tween ends at the end of its
    // current loop: a restart loop at the end value, a yoyo at the start value (where a
    // back-and-forth rests).
    void Complete() const;

    // For routines: `co_await handle.WaitForEnd();` resumes once the tween completed or was
    // killed (also when its target was destroyed).
    [[nodiscard]] WaitUntil WaitForEnd() const;

    bool operator==(const TweenHandle&) const = default;
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

  private:
    friend class Tween;
    friend class Sequence;
    friend struct internal::HandleAccess;
    TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;  // 0 = none
    uint32_t generation_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 3. Sequence: weak handle to a timeline of tweens and callbacks.
// ---------------------------------------------------------------------------------------------
// Positions are seconds from the start of the sequence (after its delay). The sequence owns
// the tweens added to it: it plays them on its own clock (their SetUpdate does not matter)
// and kills them with itself. Killing or completing a
// target (Tween::Kill/Complete) kills or completes every sequence that animates it.

class Sequence {
  public:
    Sequence() = default;

    [[nodiscard]] bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    // After everything added so far.
    Sequence Append(TweenHandle tween) const;
    // At the position of the last Append/Insert (alongside it).
    Sequence Join(TweenHandle tween) const;
    Sequence Insert(float position, TweenHandle tween) const;
    Sequence AppendCallback(TweenCallback callback) const;
    Sequence InsertCallback(float position, TweenCallback callback) const;
    Sequence AppendInterval(float seconds) const;

    Sequence SetDelay(float seconds) const;
    // `loops`: 1 or more, or -1 for endless. Yoyo loops play the timeline backwards.
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const;
    Sequence SetUpdate(bool unscaledTime) const;
    Sequence OnUpdate(TweenCallback callback) const;
    Sequence OnComplete(TweenCallback callback) const;

    // Length of one loop in seconds.
    [[nodiscard]] float Duration() const;

    void Kill(bool complete = false) const;
    // Plays the rest of the timeline at once (every tween reaches its end, every callback not
    // yet passed fires, in timeline order), then fires OnComplete. Endless: to the end of the
    // current loop (a yoyo to the end of a back-and-forth).
    void Complete() const;

    [[nodiscard]] WaitUntil WaitForEnd() const;

    bool operator==(const Sequence&) const = default;

  private:
    friend class Tween;
    friend struct internal::HandleAccess;
    Sequence(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;  // 0 = none
    uint32_t generation_ = 0;
};

// What `Tween::FieldOfView` needs of a camera (Render's `Camera` has it).
template <class C>
concept FieldOfViewTarget = std::derived_from<C, Object> && requires(C& c, float v) {
    { c.fieldOfView() } -> std::convertible_to<float>;
    c.SetFieldOfView(v);
};
// What `Tween::AnchorPos` needs of a UI rect transform.
template <class R>
concept AnchorPosTarget = std::derived_from<R, Object> && requires(R& r, Vector2 v) {
    { r.anchoredPosition() } -> std::convertible_to<Vector2>;
    r.SetAnchoredPosition(v);
};

// ---------------------------------------------------------------------------------------------
// 4. Tween: factories, control by target, set-up.
// ---------------------------------------------------------------------------------------------

class Tween {
  public:
    // --- Transforms (target: the transform's object) ---
    static TweenHandle Move(Transform& t, Vector3 worldPosition, float duration);
    static TweenHandle LocalMove(Transform& t, Vector3 localPosition, float duration);
    // Shortest way from the start rotation to `worldRotation`.
    static TweenHandle Rotate(Transform& t, Quaternion worldRotation, float duration);
    static TweenHandle RotateEuler(Transform& t, Vector3 worldEulerDegrees, float duration);
    static TweenHandle LocalRotate(Transform& t, Quaternion localRotation, float duration);
    static TweenHandle Scale(Transform& t, Vector3 localScale, float duration);
    static TweenHandle Scale(Transform& t, float uniformScale, float duration);
    // Hops to `worldPosition` in `numJumps` arcs of `jumpPower` scene units above the straight
    // line; the ease applies to the way along the line, the arcs always rise and fall evenly.
    static TweenHandle Jump(Transform& t, Vector3 worldPosition, float jumpPower, int numJumps,
                            float duration);
    // Shakes the local position / local rotation around where it is at start, and returns
    // there. Draws from the seeded `Random` source once, when made.
    static TweenHandle ShakePosition(Transform& t, float duration, const ShakeDef& shake = {});
    static TweenHandle ShakeRotation(Transform& t, float duration, const ShakeDef& shake = {});

    // --- Numbers ---
    // Animates `*field`, which must belong to `owner` (it is read and written only while
    // `owner` lives). `owner` null: unbound, the caller keeps `field` alive until the tween
    // ends or is killed.
    static TweenHandle Float(Object* owner, float* field, float to, float duration);
    // Through accessors; they are called only while `target` lives, so they may capture it.
    static TweenHandle Float(Object* target, TweenGetter<float> get, TweenSetter<float> set,
                             float to, float duration);
    // Whole-number counter: the setter receives the interpolated value rounded to nearest.
    static TweenHandle Int(Object* target, TweenGetter<int> get, TweenSetter<int> set, int to,
                           float duration);
    static TweenHandle Vector(Object* target, TweenGetter<Vector2> get, TweenSetter<Vector2> set,
                              Vector2 to, float duration);
    static TweenHandle Vector(Object* target, TweenGetter<Vector3> get, TweenSetter<Vector3> set,
                              Vector3 to, float duration);

    // --- Cameras and UI, generic so that this library needs neither (target: the component) ---
    static TweenHandle FieldOfView(Object& camera, TweenGetter<float> get, TweenSetter<float> set,
                                   float to, float duration) {
        return Float(&camera, std::move(get), std::move(set), to, duration);
    }
    template <FieldOfViewTarget C>
    static TweenHandle FieldOfView(C& camera, float to, float duration) {
        C* c = &camera;
        return Float(
            c, [c] { return static_cast<float>(c->fieldOfView()); },
            [c](float v) { c->SetFieldOfView(v); }, to, duration);
    }
    static TweenHandle AnchorPos(Object& rect, TweenGetter<Vector2> get, TweenSetter<Vector2> set,
                                 Vector2 to, float duration) {
        return Vector(&rect, std::move(get), std::move(set), to, duration);
    }
    template <AnchorPosTarget R>
    static TweenHandle AnchorPos(R& rect, Vector2 to, float duration) {
        R* r = &rect;
        return Vector(
            r, [r] { return static_cast<Vector2>(r->anchoredPosition()); },
            [r](Vector2 v) { r->SetAnchoredPosition(v); }, to, duration);
    }

    // --- Sequences ---
    static Sequence NewSequence();

    // --- Control by target ---
    // Targets are exact: a transform's tweens belong to its object (Kill(t) and
    // Kill(t.gameObject()) are the same), a component's tweens (field of view, fields,
    // accessors) to the component. So Kill(camera) stops a field-of-view tween but not
    // Move(camera->transform()); stop those with Kill(camera->transform()).
    //
    // Kills every tween on `target` and every sequence that animates it, at once; with
    // `complete`, each first jumps to its end and fires OnComplete. Returns how many
    // tweens and sequences were stopped.
    static int Kill(const Object* target, bool complete = false);
    static int Kill(const Transform& target, bool complete = false);
    // Same as Kill(target, true).
    static int Complete(const Object* target);
    static int Complete(const Transform& target);
    static bool IsTweening(const Object* target);
    static bool IsTweening(const Transform& target);
    static void KillAll(bool complete = false);

    // --- Set-up ---
    // Reserves room for this many tweens and sequences (never shrinks).
    static void SetCapacity(int tweens, int sequences);
    // Reserves the default capacity and advances every tween in the engine's tween stage,
    // on `Time`'s clocks, for as long as the connection is kept. Installing twice on one
    // engine is harmless: tweens still advance once per frame.
    [[nodiscard]] static Connection Install(Engine& engine);
    // One step of every running tween and sequence; the tween stage calls this.
    static void Advance(float deltaTime, float unscaledDeltaTime);

    [[nodiscard]] static int ActiveTweenCount();  // sequences' tweens included
    [[nodiscard]] static int ActiveSequenceCount();
    [[nodiscard]] static int TweenCapacity();
    [[nodiscard]] static int SequenceCapacity();
};

}  // namespace ff
