#pragma once
// Internal: the pools behind `Tween`. No promise is made about anything in this header.
//
// Layout. Tweens live in slot-indexed arrays split by how often they are touched: `hot_`
// (read every frame: timing, ease, flags, target, and the whole payload of a plain float
// tween) and cold arrays for the values of other kinds, accessors and callbacks. Slot 0 is
// never used, so a zero handle means none.
//
// Ending. A killed slot gets a new generation at once (its handles read as invalid) and goes
// back to the free list at once, so that a complete callback can reuse it and the pools
// never need more than the tweens alive at one time. Callbacks run from a moved-out copy for
// that reason. Only a slot whose getter or setter (or a sequence whose entry list) is in use
// further up the stack is "pinned" and freed when that use ends. The active lists hold
// (slot, generation) pairs, so an entry of an ended tween is skipped even after its slot was
// reused; they are compacted when nothing walks them.
//
// Sections: slots and values · World (public-facing calls, advance, sequences)

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/StackTrace.h"
#include "Platform/Tween/Tween.h"

namespace ff {
class GameObject;
}

namespace ff::internal {

enum class TweenKind : uint8_t {
    FloatField,     // hot.field
    FloatAccessor,  // values[0], accessors
    IntAccessor,
    Vector2Accessor,
    Vector3Accessor,
    Position,  // world
    LocalPosition,
    Rotation,  // world, quaternion in values
    LocalRotation,
    LocalScale,
    Jump,           // world position; param = power, count = jumps
    ShakePosition,  // local position
    ShakeRotation,  // local rotation
};

enum TweenFlag : uint8_t {
    kAlive = 1,
    kStarted = 2,  // start value captured
    kUnscaled = 4,
    kInSequence = 8,
    kBound = 16,  // has a target to check
    kHasUpdate = 32,
    kHasComplete = 64,
    kPlainFloat = 128,  // a FloatField tween: the kind the frame loop handles inline
};

// One cache line a tween, what the frame loop reads first: a slot's place is a shift, and a
// tween never straddles two lines.
struct alignas(64) TweenHot {
    uint32_t generation = 1;  // of the slot: survives the slot's reuse
    float elapsed = 0;        // seconds since the delay ended; negative during it (free tweens)
    float duration = 0;
    float rate = 0;          // 1 / duration, or 0 for an instant tween
    float from = 0, to = 0;  // FloatField only
    float* field = nullptr;  // FloatField only
    ObjectId target;
    TweenKind kind = TweenKind::FloatField;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    uint8_t flags = 0;  // right after the ease: the frame loop reads the two together
    float delay = 0;
    int32_t loops = 1;  // -1 = endless
};
static_assert(sizeof(TweenHot) == 64);

// Values of every kind but FloatField: up to four components (quaternions).
struct TweenValues {
    float from[4] = {};
    float to[4] = {};
    float param = 0;        // jump power; shake randomness (degrees)
    uint32_t seed = 0;      // shake
    uint16_t count = 0;     // jumps; shake vibrato
    bool snapping = false;  // shake
    bool fadeOut = false;   // shake
};

template <class T>
struct AccessorPair {
    TweenGetter<T> get;
    TweenSetter<T> set;
};
using TweenAccessors = std::variant<std::monostate, AccessorPair<float>, AccessorPair<int>,
                                    AccessorPair<Vector2>, AccessorPair<Vector3>>;

struct TweenCold {
    TweenValues values;
    TweenAccessors accessors;
    TweenCallback onUpdate;
    TweenCallback onComplete;
    uint32_t sequence = 0;  // owning sequence slot while kInSequence
    uint16_t pins = 0;      // accessor calls in progress
    bool freeWhenUnpinned = false;
};

struct SequenceEntry {
    float start = 0;
    float end = 0;
    uint32_t tween = 0;  // 0 = a callback entry
    uint32_t tweenGeneration = 0;
    uint32_t next = 0;  // next entry by start position; 0 = last
    uint32_t prev = 0;
    TweenCallback callback;
};

struct SequenceSlot {
    float elapsed = 0;  // since creation, delay included
    float delay = 0;
    float duration = 0;   // one loop
    float lastStart = 0;  // position of the last Append/Insert, for Join
    float position = 0;   // timeline position reached in the current loop
    int32_t loops = 1;
    int32_t cycle = 0;  // loops played so far
    LoopType loopType = LoopType::Restart;
    bool alive = false;
    bool started = false;  // first sweep done
    bool fresh = true;     // the current loop has not been swept yet
    bool unscaled = false;
    uint32_t first = 0, last = 0;  // entry list, ascending start
    uint16_t pins = 0;             // sweeps of the entry list in progress
    bool freeWhenUnpinned = false;
    TweenCallback onUpdate;
    TweenCallback onComplete;
};

struct ActiveRef {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

// Growable array whose elements never move: callbacks stored in it may be running while the
// pool grows (a callback that makes tweens).
template <class T>
class StableArray {
  public:
    static constexpr uint32_t kChunk = 256;
    T& operator[](uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const T& operator[](uint32_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    uint32_t size() const { return static_cast<uint32_t>(chunks_.size()) * kChunk; }
    void Grow(uint32_t atLeast) {
        while (size() < atLeast) chunks_.push_back(std::make_unique<T[]>(kChunk));
    }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
};

struct HandleAccess {
    static TweenHandle MakeTween(uint32_t index, uint32_t generation) {
        return {index, generation};
    }
    static uint32_t Index(TweenHandle h) { return h.index_; }
    static Sequence MakeSequence(uint32_t index, uint32_t generation) {
        return {index, generation};
    }
};

class World {
  public:
    static World& Get();

    // --- Tweens ---
    // New slot with defaults; `target` empty = unbound.
    uint32_t NewTween(TweenKind kind, ObjectId target, float duration);
    bool IsValid(uint32_t slot, uint32_t generation) const {
        return slot != 0 && slot < hot_.size() && hot_[slot].generation == generation &&
               (hot_[slot].flags & kAlive);
    }
    uint32_t Generation(uint32_t slot) const { return hot_[slot].generation; }
    TweenHot& Hot(uint32_t slot) { return hot_[slot]; }
    TweenCold& Cold(uint32_t slot) { return cold_[slot]; }
    void KillTween(uint32_t slot, bool complete);

    // --- Sequences ---
    uint32_t NewSequence();
    bool IsSequenceValid(uint32_t slot, uint32_t generation) const {
        return slot != 0 && slot < seqGeneration_.size() && seqGeneration_[slot] == generation &&
               sequences_[slot].alive;
    }
    uint32_t SequenceGeneration(uint32_t slot) const { return seqGeneration_[slot]; }
    SequenceSlot& Seq(uint32_t slot) { return sequences_[slot]; }
    // Adds a free tween at `position`; false (with a log line) when it cannot be added.
    bool InsertTween(uint32_t seq, float position, uint32_t tween);
    void InsertCallback(uint32_t seq, float position, TweenCallback callback);
    void KillSequence(uint32_t seq, bool complete);

    // --- By target ---
    int KillTarget(ObjectId target, bool complete);
    bool IsTweening(ObjectId target) const;
    void KillAll(bool complete);

    // --- Frame ---
    void Advance(float deltaTime, float unscaledDeltaTime);
    void Reserve(int tweens, int sequences);
    int TweenCapacity() const { return tweenCapacity_; }
    int SequenceCapacity() const { return sequenceCapacity_; }
    int ActiveTweens() const { return activeTweens_; }
    int ActiveSequences() const { return activeSequences_; }

  private:
    enum class PlayResult { Running, Finished, Dead };

    World();

    // Tween stepping (TweenWorld.cpp) and values (TweenValues.cpp).
    static size_t StepPlainRun(const ActiveRef* refs, TweenHot* hot,
                               ObjectRegistry::LiveView targets, const float steps[2], size_t i,
                               size_t n);
    void StepTween(uint32_t slot, float step);
    void StepStarted(uint32_t slot, float t, Object* target);
    void CaptureStart(uint32_t slot, Object* target);
    void CaptureAccessorOrTransform(uint32_t slot, Object* target);
    void ApplyProgress(uint32_t slot, float progress, Object* target);
    void ApplyOther(uint32_t slot, float progress, Object* target);
    // Progress at time `t` after the delay; sets `finished` once every loop is played.
    static float ProgressAt(const TweenHot& h, float t, bool& finished);
    static float EndProgress(const TweenHot& h);
    void RunOnUpdate(uint32_t slot, uint32_t generation);
    void FinishTween(uint32_t slot);  // fires OnComplete and frees the slot
    // The target if it lives and is not about to be destroyed, else null.
    // Inline: the frame loop checks every bound tween's target through it.
    static Object* LiveTarget(const TweenHot& h) { return ObjectRegistry::FindLive(h.target); }
    void DiscardTween(uint32_t slot);
    void FreeTween(uint32_t slot);
    void PinTween(uint32_t slot) { ++cold_[slot].pins; }
    void UnpinTween(uint32_t slot) {
        TweenCold& c = cold_[slot];
        if (--c.pins == 0 && c.freeWhenUnpinned) FreeTween(slot);
    }

    // Sequence stepping (SequenceWorld.cpp).
    void StepSequence(uint32_t seq, float step);
    PlayResult PlayTo(uint32_t seq, float t);
    bool FinishCycle(uint32_t seq);      // false if the sequence died on the way
    bool Sweep(uint32_t seq, float to);  // false if the sequence died on the way
    struct SweepRange {
        float from, to;  // timeline positions of this step within the current loop
        bool backward;
    };
    // The first event after `at` on the way to `range.to` (or `range.to`).
    float NextEvent(const SequenceSlot& s, const SweepRange& range, float at) const;
    bool SweepPart(uint32_t seq, uint32_t generation, const SweepRange& range, float at,
                   float next);
    bool RenderChild(uint32_t seq, uint32_t seqGeneration, uint32_t entry, float local,
                     bool reachedEnd);
    bool IsBackwardCycle(const SequenceSlot& s, int32_t cycle) const {
        return s.loopType == LoopType::Yoyo && (cycle & 1);
    }
    void RunSequenceUpdate(uint32_t seq, uint32_t generation);
    void FinishSequence(uint32_t seq);
    void DiscardSequence(uint32_t seq);
    void FreeSequence(uint32_t seq);
    void PinSequence(uint32_t seq) { ++sequences_[seq].pins; }
    void UnpinSequence(uint32_t seq) {
        SequenceSlot& s = sequences_[seq];
        if (--s.pins == 0 && s.freeWhenUnpinned) FreeSequence(seq);
    }
    uint32_t NewEntry();
    void LinkSorted(uint32_t seq, uint32_t entry);

    // Runs a stored callback from a moved-out copy, since it may replace itself or end its
    // owner; puts it back if its owner still `keep()`s and nothing replaced it.
    template <class Keep>
    void RunKept(TweenCallback& stored, Keep keep) {
        if (!stored) return;
        TweenCallback running = std::move(stored);
        internal::CallGuarded("A tween callback", running);
        if (keep() && !stored) stored = std::move(running);
    }

    // A callback that throws is logged with its stack; the tweens go on.
    static void RunGuarded(const TweenCallback& callback) {
        if (callback) internal::CallGuarded("A tween callback", callback);
    }

    // Drops entries of ended tweens and sequences from the active lists, unless a walk of
    // them is in progress.
    void CompactLists();

    std::vector<TweenHot> hot_;
    StableArray<TweenCold> cold_;
    std::vector<uint32_t> freeTweens_;
    std::vector<ActiveRef> activeList_;  // free and nested tweens in creation order

    StableArray<SequenceSlot> sequences_;
    std::vector<uint32_t> seqGeneration_;
    std::vector<uint32_t> freeSequences_;
    std::vector<ActiveRef> activeSequenceList_;
    StableArray<SequenceEntry> entries_;
    std::vector<uint32_t> freeEntries_;

    uint32_t entryCount_ = 0;
    int tweenCapacity_ = 0;
    int sequenceCapacity_ = 0;
    int activeTweens_ = 0;
    int activeSequences_ = 0;
    int walkDepth_ = 0;  // >0 while the active lists are walked
    bool listsDirty_ = false;
    bool warnedTweenGrowth_ = false;
    bool warnedSequenceGrowth_ = false;
};

}  // namespace ff::internal
