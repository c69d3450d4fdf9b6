// Sequences: a timeline of entries (nested tweens and callbacks) sorted by start position.
//
// Each step moves the sequence's position from where it was to where its clock says and
// sweeps the entries in between: forward loops in ascending order, backward (yoyo) loops in
// descending order. The swept range is cut at every event inside it (a tween reaching its
// end, or its start going backward; a callback), so events fire in time order however large
// the step. A nested tween is written once per step, at the step's position clamped to its
// span, so a tween that was passed over still lands exactly on its end value.

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Debug.h"
#include "Platform/Tween/TweenWorld.h"

namespace ff::internal {

uint32_t World::NewSequence() {
    if (freeSequences_.empty()) {
        if (!warnedSequenceGrowth_) {
            Debug::LogWarning("Tween: more than " + std::to_string(sequenceCapacity_) +
                              " sequences at once; growing the pool. Raise it with "
                              "Tween::SetCapacity at start-up to keep frames allocation-free");
            warnedSequenceGrowth_ = true;
        }
        Reserve(tweenCapacity_, sequenceCapacity_ * 2);
    }
    uint32_t seq = freeSequences_.back();
    freeSequences_.pop_back();
    SequenceSlot& s = sequences_[seq];
    s.alive = true;
    activeSequenceList_.push_back({seq, seqGeneration_[seq]});
    ++activeSequences_;
    return seq;
}

uint32_t World::NewEntry() {
    if (freeEntries_.empty()) Reserve(tweenCapacity_ * 2, sequenceCapacity_ * 2);
    uint32_t e = freeEntries_.back();
    freeEntries_.pop_back();
    return e;
}

void World::LinkSorted(uint32_t seq, uint32_t entry) {
    SequenceSlot& s = sequences_[seq];
    SequenceEntry& en = entries_[entry];
    // After every entry that starts at or before it, so equal starts keep the order added.
    uint32_t after = s.last;
    while (after != 0 && entries_[after].start > en.start) after = entries_[after].prev;
    en.prev = after;
    en.next = after ? entries_[after].next : s.first;
    if (en.next)
        entries_[en.next].prev = entry;
    else
        s.last = entry;
    if (after)
        entries_[after].next = entry;
    else
        s.first = entry;
}

bool World::InsertTween(uint32_t seq, float position, uint32_t tween) {
    TweenHot& h = hot_[tween];
    if (h.flags & kInSequence) {
        Debug::LogError("Tween: a tween can be added to one sequence only, and once");
        return false;
    }
    if (h.loops < 0) {
        Debug::LogWarning("Tween: an endless tween cannot be nested; it plays once");
        h.loops = 1;
    }
    h.flags |= kInSequence;
    h.flags &= ~kStarted;  // the start value is read when the sequence reaches it
    cold_[tween].sequence = seq;
    uint32_t e = NewEntry();
    SequenceEntry& en = entries_[e];
    en.start = position;
    en.end = position + h.delay + h.duration * static_cast<float>(h.loops);
    en.tween = tween;
    en.tweenGeneration = hot_[tween].generation;
    LinkSorted(seq, e);
    SequenceSlot& s = sequences_[seq];
    s.duration = std::max(s.duration, en.end);
    return true;
}

void World::InsertCallback(uint32_t seq, float position, TweenCallback callback) {
    uint32_t e = NewEntry();
    SequenceEntry& en = entries_[e];
    en.start = en.end = position;
    en.tween = 0;
    en.callback = std::move(callback);
    LinkSorted(seq, e);
    SequenceSlot& s = sequences_[seq];
    s.duration = std::max(s.duration, position);
}

// ---------------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------------

void World::StepSequence(uint32_t seq, float step) {
    SequenceSlot& s = sequences_[seq];
    uint32_t generation = seqGeneration_[seq];
    s.elapsed += step;
    float t = s.elapsed - s.delay;
    if (t < 0) return;
    PlayResult result = PlayTo(seq, t);
    if (result == PlayResult::Dead) return;
    RunSequenceUpdate(seq, generation);
    if (result == PlayResult::Finished && IsSequenceValid(seq, generation)) FinishSequence(seq);
}

World::PlayResult World::PlayTo(uint32_t seq, float t) {
    SequenceSlot& s = sequences_[seq];
    const float d = s.duration;
    if (d <= 0) {
        // An instant timeline plays once, whatever its loops, or it would fire every frame.
        if (!Sweep(seq, 0)) return PlayResult::Dead;
        return PlayResult::Finished;
    }
    float target = std::floor(t / d);
    float local = t - target * d;
    if (s.loops >= 0) target = std::min(target, static_cast<float>(s.loops));
    while (static_cast<float>(s.cycle) < target) {
        if (!FinishCycle(seq)) return PlayResult::Dead;
        if (s.loops >= 0 && s.cycle >= s.loops) return PlayResult::Finished;
    }
    if (!Sweep(seq, IsBackwardCycle(s, s.cycle) ? d - local : local)) return PlayResult::Dead;
    if (s.loops < 0 && s.cycle >= 2) {
        // Endless: drop whole back-and-forth pairs so that the clock stays small.
        s.cycle -= 2;
        s.elapsed -= 2 * d;
    }
    return PlayResult::Running;
}

bool World::FinishCycle(uint32_t seq) {
    SequenceSlot& s = sequences_[seq];
    if (!Sweep(seq, IsBackwardCycle(s, s.cycle) ? 0.0f : s.duration)) return false;
    ++s.cycle;
    s.fresh = true;
    return true;
}

bool World::Sweep(uint32_t seq, float to) {
    SequenceSlot& s = sequences_[seq];
    const uint32_t generation = seqGeneration_[seq];
    const bool backward = IsBackwardCycle(s, s.cycle);
    float from;
    if (s.fresh) {
        // A fresh forward loop includes position 0, unless a yoyo just came back to it (the
        // backward loop already fired what sits at 0).
        if (backward)
            from = s.duration;
        else
            from = (s.loopType == LoopType::Yoyo && s.cycle > 0) ? 0.0f : -1.0f;
    } else {
        from = s.position;
    }
    s.fresh = false;
    s.position = to;
    // Split the range at every event inside it (a tween reaching its end, a callback) so that
    // events fire in time order even when one step passes several.
    PinSequence(seq);  // entry callbacks run in place: the entries must outlive them
    const SweepRange range{from, to, backward};
    float at = from;
    bool alive = true;
    while (alive) {
        float next = NextEvent(s, range, at);
        alive = SweepPart(seq, generation, range, at, next);
        if (next == to) break;
        at = next;
    }
    UnpinSequence(seq);
    return alive && IsSequenceValid(seq, generation);
}

float World::NextEvent(const SequenceSlot& s, const SweepRange& range, float at) const {
    float next = range.to;
    for (uint32_t e = s.first; e != 0; e = entries_[e].next) {
        const SequenceEntry& en = entries_[e];
        if (!range.backward) {
            float event = en.tween == 0 ? en.start : en.end;
            if (at < event && event < next) next = event;
        } else {
            float event = en.start;
            if (next < event && event < at) next = event;
        }
    }
    return next;
}

bool World::SweepPart(uint32_t seq, uint32_t generation, const SweepRange& range, float at,
                      float next) {
    const SequenceSlot& s = sequences_[seq];
    const bool last = next == range.to;
    if (!range.backward) {
        for (uint32_t e = s.first; e != 0; e = entries_[e].next) {
            const SequenceEntry& en = entries_[e];
            bool alive = true;
            if (en.tween == 0) {
                if (at < en.start && en.start <= next && en.callback) {
                    RunGuarded(en.callback);
                    alive = IsSequenceValid(seq, generation);
                }
            } else if (en.start <= range.to && en.end > range.from) {
                // Written once per step: when it reaches its end, else after every event.
                bool endsHere = at < en.end && en.end <= next;
                if (endsHere || (last && en.end > range.to))
                    alive = RenderChild(seq, generation, e, range.to - en.start, endsHere);
            }
            if (!alive) return false;
        }
    } else {
        for (uint32_t e = s.last; e != 0; e = entries_[e].prev) {
            const SequenceEntry& en = entries_[e];
            bool alive = true;
            if (en.tween == 0) {
                if (next <= en.start && en.start < at && en.callback) {
                    RunGuarded(en.callback);
                    alive = IsSequenceValid(seq, generation);
                }
            } else if (en.start < range.from && en.end >= range.to) {
                bool startsHere = next <= en.start && en.start < at;
                if (startsHere || (last && en.start < range.to))
                    alive = RenderChild(seq, generation, e, range.to - en.start, false);
            }
            if (!alive) return false;
        }
    }
    return true;
}

bool World::RenderChild(uint32_t seq, uint32_t seqGeneration, uint32_t entry, float local,
                        bool reachedEnd) {
    const SequenceEntry& en = entries_[entry];
    const uint32_t slot = en.tween;
    const uint32_t generation = en.tweenGeneration;
    if (hot_[slot].generation != generation) return true;  // killed on its own
    Object* target = nullptr;
    if (hot_[slot].flags & kBound) {
        target = LiveTarget(hot_[slot]);
        if (!target) return true;  // its target is gone: the rest of the sequence plays on
    }
    float t = std::clamp(local, 0.0f, en.end - en.start) - hot_[slot].delay;
    if (t < 0) {
        if (!(hot_[slot].flags & kStarted)) return true;  // still in its own delay
        t = 0;
    }
    if (!(hot_[slot].flags & kStarted)) {
        CaptureStart(slot, target);
        if (hot_[slot].generation != generation) return IsSequenceValid(seq, seqGeneration);
    }
    bool finished;
    float p = ProgressAt(hot_[slot], t, finished);
    uint8_t flags = hot_[slot].flags;
    ApplyProgress(slot, p, target);
    if (flags & kHasUpdate) {
        RunOnUpdate(slot, generation);
        if (!IsSequenceValid(seq, seqGeneration)) return false;
    }
    if (reachedEnd && (flags & kHasComplete) && hot_[slot].generation == generation) {
        // Played again on later loops, so the callback stays with the tween.
        RunKept(cold_[slot].onComplete, [&] { return hot_[slot].generation == generation; });
    }
    return IsSequenceValid(seq, seqGeneration);
}

void World::RunSequenceUpdate(uint32_t seq, uint32_t generation) {
    RunKept(sequences_[seq].onUpdate, [&] { return IsSequenceValid(seq, generation); });
}

void World::FinishSequence(uint32_t seq) {
    SequenceSlot& s = sequences_[seq];
    TweenCallback callback = std::move(s.onComplete);
    DiscardSequence(seq);
    RunGuarded(callback);
}

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

void World::KillSequence(uint32_t seq, bool complete) {
    if (!complete) {
        DiscardSequence(seq);
        return;
    }
    SequenceSlot& s = sequences_[seq];
    uint32_t generation = seqGeneration_[seq];
    int32_t endCycle;
    if (s.loops >= 0)
        endCycle = s.loops;
    else if (s.loopType == LoopType::Yoyo)
        endCycle = (s.cycle | 1) + 1;  // end of a back-and-forth
    else
        endCycle = s.cycle + 1;
    if (s.duration <= 0) {
        if (!Sweep(seq, 0)) return;
    } else {
        while (s.cycle < endCycle)
            if (!FinishCycle(seq)) return;
    }
    RunSequenceUpdate(seq, generation);
    if (IsSequenceValid(seq, generation)) FinishSequence(seq);
}

void World::DiscardSequence(uint32_t seq) {
    SequenceSlot& s = sequences_[seq];
    if (!s.alive) return;
    s.alive = false;
    ++seqGeneration_[seq];
    --activeSequences_;
    for (uint32_t e = s.first; e != 0; e = entries_[e].next) {
        const SequenceEntry& en = entries_[e];
        if (en.tween != 0 && hot_[en.tween].generation == en.tweenGeneration)
            DiscardTween(en.tween);
    }
    listsDirty_ = true;
    if (s.pins == 0)
        FreeSequence(seq);
    else
        s.freeWhenUnpinned = true;
}

void World::FreeSequence(uint32_t seq) {
    SequenceSlot& s = sequences_[seq];
    for (uint32_t e = s.first; e != 0;) {
        SequenceEntry& en = entries_[e];
        uint32_t next = en.next;
        en = SequenceEntry{};
        freeEntries_.push_back(e);
        e = next;
    }
    s = SequenceSlot{};
    freeSequences_.push_back(seq);
}

}  // namespace ff::internal
