/*
 * Turns calls on small handles into reads and writes of the World's pooled slots. A handle holds
 * just an index and a generation, so the setters first check that the slot still belongs to it, do
 * nothing when it is stale, and return the handle for chaining. The factories take a slot, write
 * the end value and options into it and hand back its handle; the start value is not stored here.
 * Time comes in through the system that Install adds, which passes the frame's scaled and unscaled
 * deltas to the World.
 */
#include "Platform/Tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Tween/TweenWorld.h"

namespace ff {

using internal::TweenKind;
using internal::World;

namespace {

// Null maps to a default ObjectId, so the accessor and field factories can be called without an
// owner.
ObjectId IdOf(const Object* o) {
    return o ? o->Id() : ObjectId{};
}
ObjectId IdOf(const Transform& t) {
    return t.gameObject()->Id();
}

// The generation is read after NewTween so that the handle matches this use of the slot. The index
// also goes out through slot, letting the caller fill in the values without a validity check.
TweenHandle Make(TweenKind kind, ObjectId target, float duration, uint32_t& slot) {
    World& w = World::Get();
    slot = w.NewTween(kind, target, duration);
    return internal::HandleAccess::MakeTween(slot, w.Generation(slot));
}

void SetTo(internal::TweenValues& v, Vector3 to) {
    v.to[0] = to.x;
    v.to[1] = to.y;
    v.to[2] = to.z;
}

void SetTo(internal::TweenValues& v, Quaternion to) {
    v.to[0] = to.x;
    v.to[1] = to.y;
    v.to[2] = to.z;
    v.to[3] = to.w;
}

// isfinite comes first, so NaN and infinity are turned away along with negatives: -2 logs an error
// and gives 0, while 0 passes unchanged.
float NonNegative(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Debug::LogError(std::string("Tween: ") + what + " must be 0 or more seconds; using 0");
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TweenHandle
// ---------------------------------------------------------------------------------------------

bool TweenHandle::IsValid() const {
    return World::Get().IsValid(index_, generation_);
}

// Setters are const because they change the slot, not the handle; a setting made through one copy
// is seen through the others.
TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (IsValid()) World::Get().Hot(index_).ease = ease;
    return *this;
}

// Set the delay before adding the tween to a sequence: InsertTween works out the entry's end from
// the delay, duration and loops it finds then, and does not follow later changes.
TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (!IsValid()) return *this;
    auto& h = World::Get().Hot(index_);
    float delay = NonNegative(seconds, "delay");
    // Time already waited is kept. With a delay of 0.5 and 0.3 seconds gone, elapsed is -0.2;
    // changing the delay to 2 gives -0.2 + 0.5 - 2 = -1.7, which leaves 1.7 seconds to wait.
    h.elapsed += h.delay - delay;  // the clock counts from the end of the delay
    h.delay = delay;
    return *this;
}

// A count of 0 or below -1 becomes 1, whatever was set before. For a nested tween choose the count
// before adding it, since it sets the length of the entry; InsertTween cuts an endless one to a
// single loop.
TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    if (!IsValid()) return *this;
    if (loops == 0 || loops < -1) {
        Debug::LogError("Tween: SetLoops needs 1 or more loops, or -1 for endless; keeping 1");
        loops = 1;
    }
    auto& h = World::Get().Hot(index_);
    h.loops = loops;
    h.loopType = type;
    return *this;
}

// Has no bearing on how a sequence places a nested tween: RenderChild takes the time from the
// sequence's own position.
TweenHandle TweenHandle::SetUpdate(bool unscaledTime) const {
    if (!IsValid()) return *this;
    auto& h = World::Get().Hot(index_);
    h.flags = unscaledTime ? (h.flags | internal::kUnscaled) : (h.flags & ~internal::kUnscaled);
    return *this;
}

TweenHandle TweenHandle::OnUpdate(TweenCallback callback) const {
    if (!IsValid()) return *this;
    World& w = World::Get();
    // Must be read before the move, because moving an InplaceFunction leaves the source empty and
    // the flag would then be cleared.
    bool has = static_cast<bool>(callback);
    w.Cold(index_).onUpdate = std::move(callback);
    auto& h = w.Hot(index_);
    // The flag mirrors whether a callback is stored. RenderChild tests it instead of the callback,
    // so the two must change together; passing an empty callback removes the old one.
    h.flags = has ? (h.flags | internal::kHasUpdate) : (h.flags & ~internal::kHasUpdate);
    return *this;
}

// Inside a sequence this fires each time a forward sweep reaches the tween's end, so once per
// forward loop. Backward sweeps do not fire it.
TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
    if (!IsValid()) return *this;
    World& w = World::Get();
    bool has = static_cast<bool>(callback);
    w.Cold(index_).onComplete = std::move(callback);
    auto& h = w.Hot(index_);
    h.flags = has ? (h.flags | internal::kHasComplete) : (h.flags & ~internal::kHasComplete);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (IsValid()) World::Get().KillTween(index_, complete);
}

void TweenHandle::Complete() const {
    Kill(true);
}

// The predicate holds its own copy of the handle, so it can outlive the one it was called on. It
// turns true on a kill as well as on a normal end, and at once for a handle that is already stale.
WaitUntil TweenHandle::WaitForEnd() const {
    TweenHandle self = *this;
    return WaitUntil{[self] { return !self.IsValid(); }};
}

// ---------------------------------------------------------------------------------------------
// Sequence
// ---------------------------------------------------------------------------------------------

bool Sequence::IsValid() const {
    // DiscardSequence raises the generation, so all copies of the handle go stale together, even
    // while a pinned slot waits to be freed.
    return World::Get().IsSequenceValid(index_, generation_);
}

// The start is read before InsertTween, which extends the duration. At length 2, a 1 second tween
// with a 0.5 delay gets start 2 and end 3.5, and the length becomes 3.5. lastStart moves only on
// success, so a refused tween does not change where Join places the next one. The slot is looked
// up again afterwards because InsertTween can grow the pools.
Sequence Sequence::Append(TweenHandle tween) const {
    if (!IsValid() || !tween.IsValid()) return *this;
    World& w = World::Get();
    float at = w.Seq(index_).duration;
    if (w.InsertTween(index_, at, tween.index_)) w.Seq(index_).lastStart = at;
    return *this;
}

// Starts together with the tween last appended or inserted and leaves lastStart alone, so several
// joins share one start. Callbacks and intervals do not move it either: Append at 2,
// AppendInterval(1), then Join still starts at 2.
Sequence Sequence::Join(TweenHandle tween) const {
    if (!IsValid() || !tween.IsValid()) return *this;
    World& w = World::Get();
    w.InsertTween(index_, w.Seq(index_).lastStart, tween.index_);
    return *this;
}

// The length grows only if the tween ends past it: in a sequence of length 3, a 1 second tween
// inserted at 1 ends at 2 and the length stays 3. A following Join uses this position.
Sequence Sequence::Insert(float position, TweenHandle tween) const {
    if (!IsValid() || !tween.IsValid()) return *this;
    World& w = World::Get();
    float at = NonNegative(position, "insert position");
    if (w.InsertTween(index_, at, tween.index_)) w.Seq(index_).lastStart = at;
    return *this;
}

// Takes no time, so a tween appended next starts at the same position; LinkSorted keeps such
// equals in the order added.
Sequence Sequence::AppendCallback(TweenCallback callback) const {
    if (!IsValid()) return *this;
    World& w = World::Get();
    w.InsertCallback(index_, w.Seq(index_).duration, std::move(callback));
    return *this;
}

// A position past the current end lengthens the sequence up to it, and the next Append starts from
// there.
Sequence Sequence::InsertCallback(float position, TweenCallback callback) const {
    if (IsValid())
        World::Get().InsertCallback(index_, NonNegative(position, "insert position"),
                                    std::move(callback));
    return *this;
}

// Adds no entry, only length. A trailing interval therefore still holds back the end of the loop
// and the completion callback.
Sequence Sequence::AppendInterval(float seconds) const {
    if (IsValid()) World::Get().Seq(index_).duration += NonNegative(seconds, "interval");
    return *this;
}

// StepSequence subtracts the delay afresh on each step, so elapsed needs no correction as it does
// for a tween. The wait comes once, before the first loop, not between loops.
Sequence Sequence::SetDelay(float seconds) const {
    if (IsValid()) World::Get().Seq(index_).delay = NonNegative(seconds, "delay");
    return *this;
}

// Each pass counts as one loop, so a yoyo there and back takes 2. A sequence of zero length plays
// once whatever the count.
Sequence Sequence::SetLoops(int loops, LoopType type) const {
    if (!IsValid()) return *this;
    if (loops == 0 || loops < -1) {
        Debug::LogError("Tween: SetLoops needs 1 or more loops, or -1 for endless; keeping 1");
        loops = 1;
    }
    auto& s = World::Get().Seq(index_);
    s.loops = loops;
    s.loopType = type;
    return *this;
}

Sequence Sequence::SetUpdate(bool unscaledTime) const {
    if (IsValid()) World::Get().Seq(index_).unscaled = unscaledTime;
    return *this;
}

// Runs once per step after the delay, following the entries' own callbacks, even if that step
// crossed several loops.
Sequence Sequence::OnUpdate(TweenCallback callback) const {
    if (IsValid()) World::Get().Seq(index_).onUpdate = std::move(callback);
    return *this;
}

// FinishSequence discards the sequence before calling this, so inside the callback the handle is
// already invalid. Kill without complete drops it uncalled.
Sequence Sequence::OnComplete(TweenCallback callback) const {
    if (IsValid()) World::Get().Seq(index_).onComplete = std::move(callback);
    return *this;
}

// Length of a single loop, without the delay or the loop count; 0 for a stale handle.
float Sequence::Duration() const {
    return IsValid() ? World::Get().Seq(index_).duration : 0.0f;
}

// With complete, the remaining loops are swept and their callbacks fire. An endless yoyo runs to
// the end of its current pair: in cycle 0 the end is (0 | 1) + 1 = 2, so it finishes back at the
// start. Without complete, the nested tweens are dropped where they stand.
void Sequence::Kill(bool complete) const {
    if (IsValid()) World::Get().KillSequence(index_, complete);
}

void Sequence::Complete() const {
    Kill(true);
}

WaitUntil Sequence::WaitForEnd() const {
    Sequence self = *this;
    return WaitUntil{[self] { return !self.IsValid(); }};
}

// ---------------------------------------------------------------------------------------------
// Tween: factories
// ---------------------------------------------------------------------------------------------

namespace {

TweenHandle MakeVector3(TweenKind kind, Transform& t, Vector3 to, float duration) {
    uint32_t slot;
    TweenHandle h = Make(kind, IdOf(t), duration, slot);
    SetTo(World::Get().Cold(slot).values, to);
    return h;
}

TweenHandle MakeRotation(TweenKind kind, Transform& t, Quaternion to, float duration) {
    uint32_t slot;
    TweenHandle h = Make(kind, IdOf(t), duration, slot);
    // Normalized once here, so the stored end rotation has unit length whatever scale the caller's
    // quaternion had.
    SetTo(World::Get().Cold(slot).values, to.Normalized());
    return h;
}

TweenHandle MakeShake(TweenKind kind, Transform& t, float duration, const ShakeDef& shake) {
    uint32_t slot;
    TweenHandle h = Make(kind, IdOf(t), duration, slot);
    auto& v = World::Get().Cold(slot).values;
    SetTo(v, shake.strength);
    // Clamped before the cast, since a negative int would wrap to a large uint16_t: -1 would
    // become 65535 but is stored as 1.
    v.count = static_cast<uint16_t>(std::clamp(shake.vibrato, 1, 1000));
    v.param = std::clamp(shake.randomness, 0.0f, 180.0f);
    v.snapping = shake.snapping;
    v.fadeOut = shake.fadeOut;
    // Drawn once at creation and kept with the tween; the cast keeps the low 32 bits.
    v.seed = static_cast<uint32_t>(Random::NextU64());
    if (shake.vibrato < 1) Debug::LogWarning("Tween: shake vibrato below 1; using 1");
    return h;
}

// Both accessors are checked before Make, so a refusal takes no slot and returns a default handle.
// The floats behind to are copied, which lets callers pass the address of a local; it must hold at
// least as many as components says.
template <class T>
TweenHandle MakeAccessor(TweenKind kind, Object* target, TweenGetter<T> get, TweenSetter<T> set,
                         const float* to, int components, float duration) {
    if (!get || !set) {
        Debug::LogError("Tween: an accessor tween needs both a getter and a setter");
        return {};
    }
    uint32_t slot;
    TweenHandle h = Make(kind, IdOf(target), duration, slot);
    auto& cold = World::Get().Cold(slot);
    for (int i = 0; i < components; ++i) cold.values.to[i] = to[i];
    cold.accessors = internal::AccessorPair<T>{std::move(get), std::move(set)};
    return h;
}

}  // namespace

TweenHandle Tween::Move(Transform& t, Vector3 worldPosition, float duration) {
    return MakeVector3(TweenKind::Position, t, worldPosition, duration);
}

TweenHandle Tween::LocalMove(Transform& t, Vector3 localPosition, float duration) {
    return MakeVector3(TweenKind::LocalPosition, t, localPosition, duration);
}

TweenHandle Tween::Rotate(Transform& t, Quaternion worldRotation, float duration) {
    return MakeRotation(TweenKind::Rotation, t, worldRotation, duration);
}

TweenHandle Tween::RotateEuler(Transform& t, Vector3 worldEulerDegrees, float duration) {
    return MakeRotation(TweenKind::Rotation, t, Quaternion::Euler(worldEulerDegrees), duration);
}

TweenHandle Tween::LocalRotate(Transform& t, Quaternion localRotation, float duration) {
    return MakeRotation(TweenKind::LocalRotation, t, localRotation, duration);
}

TweenHandle Tween::Scale(Transform& t, Vector3 localScale, float duration) {
    return MakeVector3(TweenKind::LocalScale, t, localScale, duration);
}

TweenHandle Tween::Scale(Transform& t, float uniformScale, float duration) {
    return Scale(t, Vector3{uniformScale, uniformScale, uniformScale}, duration);
}

TweenHandle Tween::Jump(Transform& t, Vector3 worldPosition, float jumpPower, int numJumps,
                        float duration) {
    TweenHandle h = MakeVector3(TweenKind::Jump, t, worldPosition, duration);
    // MakeVector3 does not pass the slot out, so the index is taken back from the handle, which
    // was made just above and needs no check.
    auto& v = World::Get().Cold(internal::HandleAccess::Index(h)).values;
    v.param = jumpPower;
    v.count = static_cast<uint16_t>(std::clamp(numJumps, 1, 1000));
    if (numJumps < 1) Debug::LogWarning("Tween: Jump needs 1 or more jumps; using 1");
    return h;
}

TweenHandle Tween::ShakePosition(Transform& t, float duration, const ShakeDef& shake) {
    return MakeShake(TweenKind::ShakePosition, t, duration, shake);
}

TweenHandle Tween::ShakeRotation(Transform& t, float duration, const ShakeDef& shake) {
    return MakeShake(TweenKind::ShakeRotation, t, duration, shake);
}

// The raw pointer is stored, so the field must outlive the tween. Pass the object that holds it as
// owner; without one, the caller has to kill the tween before the field goes away. Pointer and end
// value go into the hot record, not the cold values other factories use.
TweenHandle Tween::Float(Object* owner, float* field, float to, float duration) {
    if (!field) {
        Debug::LogError("Tween: Float needs a field to animate");
        return {};
    }
    uint32_t slot;
    TweenHandle h = Make(TweenKind::FloatField, IdOf(owner), duration, slot);
    auto& hot = World::Get().Hot(slot);
    hot.field = field;
    hot.to = to;
    return h;
}

TweenHandle Tween::Float(Object* target, TweenGetter<float> get, TweenSetter<float> set, float to,
                         float duration) {
    return MakeAccessor<float>(TweenKind::FloatAccessor, target, std::move(get), std::move(set),
                               &to, 1, duration);
}

TweenHandle Tween::Int(Object* target, TweenGetter<int> get, TweenSetter<int> set, int to,
                       float duration) {
    // End values are kept as floats, which hold integers exactly up to 16777216 in magnitude.
    float value = static_cast<float>(to);
    return MakeAccessor<int>(TweenKind::IntAccessor, target, std::move(get), std::move(set), &value,
                             1, duration);
}

TweenHandle Tween::Vector(Object* target, TweenGetter<Vector2> get, TweenSetter<Vector2> set,
                          Vector2 to, float duration) {
    float values[2] = {to.x, to.y};
    return MakeAccessor<Vector2>(TweenKind::Vector2Accessor, target, std::move(get), std::move(set),
                                 values, 2, duration);
}

TweenHandle Tween::Vector(Object* target, TweenGetter<Vector3> get, TweenSetter<Vector3> set,
                          Vector3 to, float duration) {
    float values[3] = {to.x, to.y, to.z};
    return MakeAccessor<Vector3>(TweenKind::Vector3Accessor, target, std::move(get), std::move(set),
                                 values, 3, duration);
}

// Add entries before the next Advance: a sequence still of zero length finishes on its first step
// past the delay, and its handle goes stale.
Sequence Tween::NewSequence() {
    World& w = World::Get();
    uint32_t slot = w.NewSequence();
    return Sequence(slot, w.SequenceGeneration(slot));
}

// ---------------------------------------------------------------------------------------------
// Tween: control by target, set-up
// ---------------------------------------------------------------------------------------------

int Tween::Kill(const Object* target, bool complete) {
    // Null must stop here: it has no Id to read, and the default ObjectId that stands for it is
    // shared by the tweens made without an owner.
    if (!target) return 0;
    return World::Get().KillTarget(target->Id(), complete);
}
int Tween::Kill(const Transform& target, bool complete) {
    return World::Get().KillTarget(IdOf(target), complete);
}
int Tween::Complete(const Object* target) {
    return Kill(target, true);
}
int Tween::Complete(const Transform& target) {
    return Kill(target, true);
}
bool Tween::IsTweening(const Object* target) {
    return target && World::Get().IsTweening(target->Id());
}
bool Tween::IsTweening(const Transform& target) {
    return World::Get().IsTweening(IdOf(target));
}
void Tween::KillAll(bool complete) {
    World::Get().KillAll(complete);
}

void Tween::SetCapacity(int tweens, int sequences) {
    World::Get().Reserve(tweens, sequences);
}

namespace {
// The frame last advanced, so that a second installation (a fixture and the program both
// installing) does not run every tween twice as fast.
const Engine* g_advancedEngine = nullptr;
// Means something only together with g_advancedEngine, whose null start value keeps frame 0 from
// being taken as already advanced.
uint64_t g_advancedFrame = 0;
}  // namespace

Connection Tween::Install(Engine& engine) {
    SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
    // The new engine may also sit at the address of an earlier one, where pointer and frame number
    // could both match by chance and skip a frame.
    g_advancedEngine = nullptr;  // a new engine counts frames from the start again
    Engine* installed = &engine;
    return engine.AddSystem(FrameStage::AdvanceTweens, [installed] {
        // If two systems are installed on one engine, in frame 7 the first records 7 and advances,
        // and the second finds the same pair and returns. The engine pointer is only compared,
        // never dereferenced.
        if (g_advancedEngine == installed && g_advancedFrame == Time::FrameCount()) return;
        g_advancedEngine = installed;
        g_advancedFrame = Time::FrameCount();
        Advance(Time::DeltaTime(), Time::UnscaledDeltaTime());
    });
}

// Bypasses the once-per-frame check in Install, so a direct call moves the tweens on top of what
// the installed system does.
void Tween::Advance(float deltaTime, float unscaledDeltaTime) {
    World::Get().Advance(deltaTime, unscaledDeltaTime);
}

int Tween::ActiveTweenCount() {
    return World::Get().ActiveTweens();
}
// DiscardSequence lowers this count at once, so a discarded sequence that is still pinned is no
// longer included although its slot is not yet free.
int Tween::ActiveSequenceCount() {
    return World::Get().ActiveSequences();
}
int Tween::TweenCapacity() {
    return World::Get().TweenCapacity();
}
// Can rise above the number given to SetCapacity, because the World doubles the pool when it runs
// out of free sequences or entries.
int Tween::SequenceCapacity() {
    return World::Get().SequenceCapacity();
}

}  // namespace ff
