// Tween pools, the per-frame step of free tweens, and control by handle and by target.
// Sequences are in SequenceWorld.cpp, value writing in TweenValues.cpp.

#include "Platform/Tween/TweenWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "Platform/Engine/Debug.h"

namespace ff::internal {

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    // Index 0 of every pool stays unused so that a zero handle means none.
    Reserve(kDefaultTweenCapacity, kDefaultSequenceCapacity);
}

// ---------------------------------------------------------------------------------------------
// Capacity
// ---------------------------------------------------------------------------------------------

void World::Reserve(int tweens, int sequences) {
    if (tweens > tweenCapacity_) {
        uint32_t oldSize = static_cast<uint32_t>(hot_.size());
        uint32_t newSize = static_cast<uint32_t>(tweens) + 1;
        hot_.resize(newSize);
        cold_.Grow(newSize);
        freeTweens_.reserve(newSize);
        // Entries of ended tweens wait in the list until the end of a step: room for twice.
        activeList_.reserve(2 * newSize);
        // Highest first, so that the lowest free slots are used first.
        std::vector<uint32_t> fresh;
        for (uint32_t i = newSize - 1; i >= std::max(oldSize, 1u); --i) fresh.push_back(i);
        freeTweens_.insert(freeTweens_.begin(), fresh.begin(), fresh.end());
        tweenCapacity_ = tweens;
    }
    if (sequences > sequenceCapacity_) {
        uint32_t oldSize = static_cast<uint32_t>(seqGeneration_.size());
        uint32_t newSize = static_cast<uint32_t>(sequences) + 1;
        sequences_.Grow(newSize);
        seqGeneration_.resize(newSize, 1);
        freeSequences_.reserve(newSize);
        activeSequenceList_.reserve(2 * newSize);
        std::vector<uint32_t> fresh;
        for (uint32_t i = newSize - 1; i >= std::max(oldSize, 1u); --i) fresh.push_back(i);
        freeSequences_.insert(freeSequences_.begin(), fresh.begin(), fresh.end());
        sequenceCapacity_ = sequences;
    }
    // Entries: a few per sequence, and at least one per tween so that any tween can be nested.
    uint32_t entriesWanted = static_cast<uint32_t>(std::max(16 * sequenceCapacity_,
                                                            tweenCapacity_ + sequenceCapacity_)) +
                             1;
    if (entriesWanted > entryCount_) {
        entries_.Grow(entriesWanted);
        freeEntries_.reserve(entries_.size());
        std::vector<uint32_t> fresh;
        for (uint32_t i = entries_.size() - 1; i >= std::max(entryCount_, 1u); --i)
            fresh.push_back(i);
        freeEntries_.insert(freeEntries_.begin(), fresh.begin(), fresh.end());
        entryCount_ = entries_.size();
    }
}

// ---------------------------------------------------------------------------------------------
// Tween slots
// ---------------------------------------------------------------------------------------------

uint32_t World::NewTween(TweenKind kind, ObjectId target, float duration) {
    if (freeTweens_.empty()) {
        if (!warnedTweenGrowth_) {
            Debug::LogWarning("Tween: more than " + std::to_string(tweenCapacity_) +
                              " tweens at once; growing the pool. Raise it with "
                              "Tween::SetCapacity at start-up to keep frames allocation-free");
            warnedTweenGrowth_ = true;
        }
        Reserve(tweenCapacity_ * 2, sequenceCapacity_);
    }
    uint32_t slot = freeTweens_.back();
    freeTweens_.pop_back();
    if (!std::isfinite(duration) || duration < 0) {
        Debug::LogError("Tween: duration must be 0 or more seconds; using 0");
        duration = 0;
    }
    TweenHot& h = hot_[slot];
    uint32_t generation = h.generation;
    h = TweenHot{};
    h.generation = generation;
    h.kind = kind;
    h.duration = duration;
    h.rate = duration > 0 ? 1.0f / duration : 0.0f;
    h.target = target;
    h.flags = kAlive | (target.index != 0 ? kBound : 0) |
              (kind == TweenKind::FloatField ? kPlainFloat : 0);
    cold_[slot].sequence = 0;
    activeList_.push_back({slot, hot_[slot].generation});
    ++activeTweens_;
    return slot;
}

void World::DiscardTween(uint32_t slot) {
    TweenHot& h = hot_[slot];
    if (!(h.flags & kAlive)) return;
    h.flags &= ~kAlive;
    ++hot_[slot].generation;
    --activeTweens_;
    listsDirty_ = true;
    if (cold_[slot].pins == 0)
        FreeTween(slot);
    else
        cold_[slot].freeWhenUnpinned = true;
}

void World::FreeTween(uint32_t slot) {
    TweenCold& c = cold_[slot];
    c.onUpdate.Reset();
    c.onComplete.Reset();
    c.accessors = std::monostate{};
    c.sequence = 0;
    c.freeWhenUnpinned = false;
    uint32_t generation = hot_[slot].generation;
    hot_[slot] = TweenHot{};
    hot_[slot].generation = generation;
    freeTweens_.push_back(slot);
}

// ---------------------------------------------------------------------------------------------
// Stepping a tween
// ---------------------------------------------------------------------------------------------

float World::EndProgress(const TweenHot& h) {
    // A yoyo played an even number of times (or endlessly) rests at its start value.
    bool evenYoyo = h.loopType == LoopType::Yoyo && (h.loops < 0 || h.loops % 2 == 0);
    return evenYoyo ? 0.0f : 1.0f;
}

float World::ProgressAt(const TweenHot& h, float t, bool& finished) {
    finished = false;
    if (h.duration <= 0) {
        finished = h.loops >= 0;
        return EndProgress(h);
    }
    float cycles = t / h.duration;  // a division: t * rate can fall short of a whole loop
    if (h.loops >= 0 && cycles >= static_cast<float>(h.loops)) {
        finished = true;
        return EndProgress(h);
    }
    float whole = std::floor(cycles);
    float p = cycles - whole;
    if (h.loopType == LoopType::Yoyo && (static_cast<int64_t>(whole) & 1)) p = 1.0f - p;
    return p;
}

void World::StepTween(uint32_t slot, float step) {
    TweenHot& h = hot_[slot];
    Object* target = nullptr;
    if (h.flags & kBound) {
        target = LiveTarget(h);
        if (!target) {
            DiscardTween(slot);  // the target is gone (also during a delay): stop silently
            return;
        }
    }
    float t = h.elapsed += step;
    if (t < 0) return;
    uint32_t generation = hot_[slot].generation;
    if (!(h.flags & kStarted)) {
        CaptureStart(slot, target);  // may run a getter: re-read the slot afterwards
        if (hot_[slot].generation != generation) return;
    }
    StepStarted(slot, t, target);
}

void World::StepStarted(uint32_t slot, float t, Object* target) {
    TweenHot& h = hot_[slot];
    bool finished;
    float p = ProgressAt(h, t, finished);
    if (h.loops < 0 && h.duration > 0) {
        // Keep the clock of an endless tween small so that it never loses precision.
        float period = h.loopType == LoopType::Yoyo ? 2 * h.duration : h.duration;
        if (t >= period) h.elapsed -= std::floor(t / period) * period;
    }
    uint8_t flags = h.flags;
    uint32_t generation = hot_[slot].generation;
    ApplyProgress(slot, p, target);  // may run a setter: `h` must not be used after this
    if (flags & kHasUpdate) {
        RunOnUpdate(slot, generation);
        if (hot_[slot].generation != generation) return;
    }
    if (finished) FinishTween(slot);
}

void World::RunOnUpdate(uint32_t slot, uint32_t generation) {
    RunKept(cold_[slot].onUpdate, [&] { return hot_[slot].generation == generation; });
}

void World::FinishTween(uint32_t slot) {
    // Ended first, so that the callback sees the tween as ended and may reuse its slot.
    TweenCallback callback = std::move(cold_[slot].onComplete);
    DiscardTween(slot);
    RunGuarded(callback);
}

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

void World::KillTween(uint32_t slot, bool complete) {
    if (hot_[slot].flags & kInSequence) {
        Debug::LogWarning(
            "Tween: this tween is played by a sequence; kill or complete the sequence instead");
        return;
    }
    if (!complete) {
        DiscardTween(slot);
        return;
    }
    TweenHot& h = hot_[slot];
    Object* target = nullptr;
    if (h.flags & kBound) {
        target = LiveTarget(h);
        if (!target) {
            DiscardTween(slot);
            return;
        }
    }
    uint32_t generation = hot_[slot].generation;
    if (!(h.flags & kStarted)) {
        CaptureStart(slot, target);
        if (hot_[slot].generation != generation) return;
    }
    uint8_t flags = hot_[slot].flags;
    ApplyProgress(slot, EndProgress(hot_[slot]), target);
    if (flags & kHasUpdate) {
        RunOnUpdate(slot, generation);
        if (hot_[slot].generation != generation) return;
    }
    FinishTween(slot);
}

int World::KillTarget(ObjectId target, bool complete) {
    if (target.index == 0) return 0;
    int count = 0;
    ++walkDepth_;
    // Tweens made by callbacks on the way are beyond `n`: a kill does not reach them.
    size_t n = activeList_.size();
    for (size_t i = 0; i < n; ++i) {
        ActiveRef ref = activeList_[i];
        if (hot_[ref.slot].generation != ref.generation) continue;
        const TweenHot& h = hot_[ref.slot];
        if (!(h.flags & kAlive) || !(h.target == target)) continue;
        if (h.flags & kInSequence) {
            uint32_t seq = cold_[ref.slot].sequence;
            if (sequences_[seq].alive) {
                KillSequence(seq, complete);
                ++count;
            }
        } else {
            KillTween(ref.slot, complete);
            ++count;
        }
    }
    --walkDepth_;
    CompactLists();
    return count;
}

bool World::IsTweening(ObjectId target) const {
    if (target.index == 0) return false;
    for (ActiveRef ref : activeList_) {
        const TweenHot& h = hot_[ref.slot];
        if (hot_[ref.slot].generation == ref.generation && (h.flags & kAlive) && h.target == target)
            return true;
    }
    return false;
}

void World::KillAll(bool complete) {
    ++walkDepth_;
    // Only what exists now: a complete callback that starts a new tween must not loop forever.
    size_t sequences = activeSequenceList_.size();
    size_t tweens = activeList_.size();
    for (size_t i = 0; i < sequences; ++i) {
        ActiveRef ref = activeSequenceList_[i];
        if (seqGeneration_[ref.slot] == ref.generation && sequences_[ref.slot].alive)
            KillSequence(ref.slot, complete);
    }
    for (size_t i = 0; i < tweens; ++i) {
        ActiveRef ref = activeList_[i];
        if (hot_[ref.slot].generation == ref.generation &&
            (hot_[ref.slot].flags & (kAlive | kInSequence)) == kAlive)
            KillTween(ref.slot, complete);
    }
    --walkDepth_;
    CompactLists();
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

namespace {

// Steps a started plain float tween inside its first loop, without an update callback, whose
// target (if any) lives, and with the default ease unless `anyEase`; false when the tween needs
// the full step.
template <bool anyEase>
inline bool StepPlain(TweenHot& h, ObjectRegistry::LiveView targets, const float steps[2]) {
    static_assert(kUnscaled == 4);
    // The ease and the flags in one load and one compare.
    static_assert(offsetof(TweenHot, flags) == offsetof(TweenHot, ease) + 1);
    static_assert(std::endian::native == std::endian::little);
    constexpr uint16_t kFlagMask = (kAlive | kInSequence | kStarted | kHasUpdate | kPlainFloat)
                                   << 8;
    constexpr uint16_t kPlain = (kAlive | kStarted | kPlainFloat) << 8;
    constexpr uint16_t kMask = anyEase ? kFlagMask : kFlagMask | 0xff;
    constexpr uint16_t kWanted = anyEase ? kPlain : kPlain | static_cast<uint8_t>(Ease::OutQuad);
    uint16_t word;
    std::memcpy(&word, &h.ease, sizeof word);
    if ((word & kMask) != kWanted) return false;
    const uint8_t flags = static_cast<uint8_t>(word >> 8);
    const float t = h.elapsed + steps[(flags >> 2) & 1];
    // Neither is negative in the common case, and then their bits order as their values; a
    // negative (or NaN) time reads as past the end and takes the full step.
    if (std::bit_cast<uint32_t>(t) >= std::bit_cast<uint32_t>(h.duration)) return false;
    if ((flags & kBound) && !targets.IsLive(h.target)) return false;
    h.elapsed = t;
    const float p = t * h.rate;
    const float e = anyEase ? EvaluateEase(h.ease, p) : p * (2.0f - p);
    *h.field = h.from + (h.to - h.from) * e;
    return true;
}

}  // namespace

// The bulk of a frame: plain tweens with the default ease. Steps them from `i` on, skipping
// ended entries, up to the first entry that needs more (returned; `n` at the end). It calls
// nothing, so that the lists and clocks stay in registers.
size_t World::StepPlainRun(const ActiveRef* refs, TweenHot* hot, ObjectRegistry::LiveView targets,
                           const float steps[2], size_t i, size_t n) {
    for (; i < n; ++i) {
        const ActiveRef ref = refs[i];
        TweenHot& h = hot[ref.slot];
        if (h.generation != ref.generation) continue;
        if (!StepPlain<false>(h, targets, steps)) return i;
    }
    return n;
}

void World::Advance(float deltaTime, float unscaledDeltaTime) {
    ++walkDepth_;
    // Tweens and sequences made during this walk are beyond `n` and start next frame.
    const size_t n = activeList_.size();
    // The lists and the object slots, as they are until the next call that can run the game's
    // code (a callback may start tweens or create objects, which can move all three).
    const ActiveRef* refs = activeList_.data();
    TweenHot* hot = hot_.data();
    ObjectRegistry::LiveView targets = ObjectRegistry::View();
    const float steps[2] = {deltaTime, unscaledDeltaTime};
    for (size_t i = 0; i < n;) {
        i = StepPlainRun(refs, hot, targets, steps, i, n);
        if (i >= n) break;
        const ActiveRef ref = refs[i++];
        TweenHot& h = hot[ref.slot];
        if (StepPlain<true>(h, targets, steps)) continue;  // another ease: no game code runs
        if ((h.flags & (kAlive | kInSequence)) != kAlive) continue;
        StepTween(ref.slot, steps[(h.flags >> 2) & 1]);
        refs = activeList_.data();
        hot = hot_.data();
        targets = ObjectRegistry::View();
    }
    size_t m = activeSequenceList_.size();
    for (size_t i = 0; i < m; ++i) {
        ActiveRef ref = activeSequenceList_[i];
        if (seqGeneration_[ref.slot] != ref.generation) continue;
        const SequenceSlot& s = sequences_[ref.slot];
        if (!s.alive) continue;
        StepSequence(ref.slot, s.unscaled ? unscaledDeltaTime : deltaTime);
    }
    --walkDepth_;
    CompactLists();
}

void World::CompactLists() {
    if (walkDepth_ > 0 || !listsDirty_) return;
    std::erase_if(activeList_,
                  [this](ActiveRef r) { return hot_[r.slot].generation != r.generation; });
    std::erase_if(activeSequenceList_,
                  [this](ActiveRef r) { return seqGeneration_[r.slot] != r.generation; });
    listsDirty_ = false;
}

}  // namespace ff::internal
