// Tween pools, the per-frame step of free tweens, and control by handle and by target.
// Sequences are in SequenceWorld.cpp, value writing in TweenValues.cpp.

#include "Platform/Tween/TweenWorld.h"

#include <algorithm>
#include <cmath>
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
        generation_.resize(newSize, 1);
        freeTweens_.reserve(newSize);
        // Dead entries wait in the list until the end of a step, so room for twice as many.
        activeList_.reserve(2 * newSize);
        pendingTweens_.reserve(newSize);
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
        pendingSequences_.reserve(newSize);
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
    h = TweenHot{};
    h.kind = kind;
    h.duration = duration;
    h.target = target;
    h.flags = kAlive | (target.index != 0 ? kBound : 0);
    cold_[slot].sequence = 0;
    activeList_.push_back(slot);
    ++activeTweens_;
    return slot;
}

Object* World::LiveTarget(const TweenHot& h) const {
    Object* o = ObjectRegistry::Find(h.target);
    return (o && !o->IsDestroyRequested()) ? o : nullptr;
}

void World::DiscardTween(uint32_t slot) {
    TweenHot& h = hot_[slot];
    if (!(h.flags & kAlive)) return;
    h.flags &= ~kAlive;
    ++generation_[slot];
    --activeTweens_;
    pendingTweens_.push_back(slot);
    listsDirty_ = true;
    ReleasePending();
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
    float cycles = t / h.duration;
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
    h.elapsed += step;
    float t = h.elapsed - h.delay;
    if (t < 0) return;
    Object* target = nullptr;
    if (h.flags & kBound) {
        target = LiveTarget(h);
        if (!target) {
            DiscardTween(slot);  // the target is gone: stop without a word to it
            return;
        }
    }
    uint32_t generation = generation_[slot];
    if (!(h.flags & kStarted)) {
        CaptureStart(slot, target);  // may run a getter: re-read the slot afterwards
        if (generation_[slot] != generation) return;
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
    uint32_t generation = generation_[slot];
    ApplyProgress(slot, p, target);  // may run a setter: `h` must not be used after this
    if (flags & kHasUpdate) {
        RunOnUpdate(slot, generation);
        if (generation_[slot] != generation) return;
    }
    if (finished) FinishTween(slot);
}

void World::RunOnUpdate(uint32_t slot, uint32_t generation) {
    RunKept(cold_[slot].onUpdate, [&] { return generation_[slot] == generation; });
}

void World::FinishTween(uint32_t slot) {
    TweenCallback callback = std::move(cold_[slot].onComplete);
    hot_[slot].flags &= ~kHasComplete;
    DiscardTweenHeld(slot);
    if (callback) {
        ++callbackDepth_;
        callback();
        --callbackDepth_;
    }
    ReleasePending();
}

void World::DiscardTweenHeld(uint32_t slot) {
    // Invalidate first so that the complete callback already sees the tween as ended.
    ++callbackDepth_;
    DiscardTween(slot);
    --callbackDepth_;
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
    uint32_t generation = generation_[slot];
    if (!(h.flags & kStarted)) {
        CaptureStart(slot, target);
        if (generation_[slot] != generation) return;
    }
    uint8_t flags = hot_[slot].flags;
    ApplyProgress(slot, EndProgress(hot_[slot]), target);
    if (flags & kHasUpdate) {
        RunOnUpdate(slot, generation);
        if (generation_[slot] != generation) return;
    }
    FinishTween(slot);
}

int World::KillTarget(ObjectId target, bool complete) {
    if (target.index == 0) return 0;
    int count = 0;
    ++callbackDepth_;  // the list is walked: nothing may be released under it
    size_t n = activeList_.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t slot = activeList_[i];
        const TweenHot& h = hot_[slot];
        if (!(h.flags & kAlive) || !(h.target == target)) continue;
        if (h.flags & kInSequence) {
            uint32_t seq = cold_[slot].sequence;
            if (sequences_[seq].alive) {
                KillSequence(seq, complete);
                ++count;
            }
        } else {
            KillTween(slot, complete);
            ++count;
        }
    }
    --callbackDepth_;
    ReleasePending();
    return count;
}

bool World::IsTweening(ObjectId target) const {
    if (target.index == 0) return false;
    for (uint32_t slot : activeList_) {
        const TweenHot& h = hot_[slot];
        if ((h.flags & kAlive) && h.target == target) return true;
    }
    return false;
}

void World::KillAll(bool complete) {
    ++callbackDepth_;
    for (size_t i = 0; i < activeSequenceList_.size(); ++i) {
        uint32_t seq = activeSequenceList_[i];
        if (sequences_[seq].alive) KillSequence(seq, complete);
    }
    for (size_t i = 0; i < activeList_.size(); ++i) {
        uint32_t slot = activeList_[i];
        if ((hot_[slot].flags & (kAlive | kInSequence)) == kAlive) KillTween(slot, complete);
    }
    --callbackDepth_;
    ReleasePending();
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void World::Advance(float deltaTime, float unscaledDeltaTime) {
    ++callbackDepth_;
    // Tweens and sequences made during this walk are beyond `n` and start next frame.
    size_t n = activeList_.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t slot = activeList_[i];
        uint8_t flags = hot_[slot].flags;
        if ((flags & (kAlive | kInSequence)) != kAlive) continue;
        StepTween(slot, (flags & kUnscaled) ? unscaledDeltaTime : deltaTime);
    }
    size_t m = activeSequenceList_.size();
    for (size_t i = 0; i < m; ++i) {
        uint32_t seq = activeSequenceList_[i];
        const SequenceSlot& s = sequences_[seq];
        if (!s.alive) continue;
        StepSequence(seq, s.unscaled ? unscaledDeltaTime : deltaTime);
    }
    --callbackDepth_;
    ReleasePending();
}

void World::ReleasePending() {
    if (callbackDepth_ > 0) return;
    for (uint32_t slot : pendingTweens_) {
        TweenCold& c = cold_[slot];
        c.onUpdate.Reset();
        c.onComplete.Reset();
        c.accessors = std::monostate{};
        c.sequence = 0;
        hot_[slot] = TweenHot{};
        freeTweens_.push_back(slot);
    }
    pendingTweens_.clear();
    for (uint32_t seq : pendingSequences_) ReleaseSequence(seq);
    pendingSequences_.clear();
    if (listsDirty_) {
        std::erase_if(activeList_, [this](uint32_t s) { return !(hot_[s].flags & kAlive); });
        std::erase_if(activeSequenceList_, [this](uint32_t q) { return !sequences_[q].alive; });
        listsDirty_ = false;
    }
}

}  // namespace ff::internal
