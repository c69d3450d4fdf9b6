#include "Platform/Engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"

namespace ff {
namespace {
// The walks of a teardown touch each object once, and a large scene's objects lie far
// beyond the caches: each step asks for the object some steps ahead.
constexpr size_t kAhead = 32;
inline void Prefetch(const void* p) {
    __builtin_prefetch(p);
}
// Every line of a block that is about to be destroyed whole.
inline void PrefetchBlock(const void* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // Done here rather than left to the member destructors, so that destroy callbacks still find a
    // whole scene.
    ClearAll();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = object.get();
    raw->sceneIndex_ = static_cast<uint32_t>(objects_.size());
    objects_.push_back(std::move(object));
    ++structureVersion_;
    if (parent && parent->dying_) {
        Debug::LogError("CreateObject: '" + raw->name() + "' cannot be created under '" +
                        parent->name() +
                        "' while it is being destroyed; it is destroyed with it. Create it "
                        "under an object that stays, or before destroying the parent");
        // The object stays without a parent and is only queued, so the returned pointer remains
        // usable until the queue is worked off.
        Destroy(raw);
    } else if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    return raw;
}

void Scene::Destroy(Object* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    internal::ObjectRegistry::MarkDestroyRequested(object->Id());
    pendingIds_.push_back(object->Id());
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    CollectRoots(roots, true);
    return roots;
}

void Scene::CollectRoots(std::vector<GameObject*>& roots, bool withPersistent) const {
    const size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && objects_[i + kAhead]) Prefetch(&objects_[i + kAhead]->parent_);
        const GameObject* o = objects_[i].get();
        if (o && !o->parent_ && o != prototypeRoot_ && (withPersistent || !o->persistent_))
            roots.push_back(objects_[i].get());
    }
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* root : Roots()) {
        if (!root->activeInHierarchy()) continue;
        if (root->name() == name) return root;
        if (GameObject* found = root->FindDescendant(name); found && found->activeInHierarchy())
            return found;
    }
    return nullptr;
}

void Scene::EndBuild() {
    building_ = false;
    // The size is read again each round, so components appended by a callback are reached too, and
    // the list may reallocate meanwhile.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->owner_->activeInHierarchy()) {
            c->CallAwake();
            c->CallEnable();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Activation walks and the moves they defer.

void Scene::WalkActivation(GameObject* object, bool becameActive) {
    ++structureVersion_;
    ++activationWalks_;
    object->PropagateActivation(becameActive);
    --activationWalks_;
    // Only the outermost walk applies the moves; a nested one would change the tree while the
    // walks around it are still under way.
    if (activationWalks_ == 0 && !deferredMoves_.empty()) ApplyDeferredMoves();
}

void Scene::ApplyDeferredMoves() {
    // A move may start a walk that defers more; a chain that never settles is cut.
    constexpr int kMaxRounds = 64;
    std::vector<DeferredMove> moves;
    for (int round = 0; round < kMaxRounds && !deferredMoves_.empty(); ++round) {
        // Taking the batch out lets moves queued meanwhile collect in the now empty deferredMoves_
        // instead of growing the vector being looped over.
        moves.swap(deferredMoves_);
        for (const DeferredMove& move : moves) {
            GameObject* object = move.object.Get();
            if (!object) continue;
            if (move.siblingIndex >= 0) {
                object->SetSiblingIndex(move.siblingIndex);
                continue;
            }
            GameObject* parent = move.parent.Get();
            // A null parent is intended when toRoot is set; otherwise it means that the handle's
            // target is gone.
            if (!move.toRoot && !parent) {
                Debug::LogWarning("SetParent: the new parent of '" + object->name() +
                                  "' was destroyed before the move could be applied; it stays "
                                  "where it is");
                continue;
            }
            object->SetParent(parent, move.worldPositionStays);
        }
        moves.clear();
    }
    if (!deferredMoves_.empty()) {
        Debug::LogError(
            "SetParent: tree moves from OnEnable/OnDisable keep starting new moves; the rest "
            "are dropped. Move the objects once, from Start or Update");
        deferredMoves_.clear();
    }
}

// ---------------------------------------------------------------------------------------
// Update passes. Components added during a pass are first updated in the next frame.

void Scene::RunStartAndUpdate() {
    // Fixed before the loops, so that what callbacks append waits for a later pass. All starts
    // come before the first update, and the second loop tests activity again because a start may
    // have disabled the component.
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->IsActiveAndEnabled()) c->CallStart();
    }
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->noUpdate_ && c->IsActiveAndEnabled()) c->CallUpdate();
    }
}

void Scene::RunFixedUpdate() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->noFixedUpdate_ && c->IsActiveAndEnabled()) c->CallFixedUpdate();
    }
}

void Scene::RunLateUpdate() {
    // Read afresh, so it includes components added during this frame's Update; started_ holds
    // those back until their Start has run.
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->noLateUpdate_ && c->IsActiveAndEnabled()) c->CallLateUpdate();
    }
}

// ---------------------------------------------------------------------------------------
// Destroys, applied at the end of the frame.

void Scene::ApplyDestroys() {
    // Destroys requested from OnDestroy are applied in the same pass. Objects are destroyed
    // in runs between component destroys, so that callbacks keep the order of the requests.
    while (!pendingIds_.empty()) {
        destroying_.swap(pendingIds_);
        std::vector<GameObject*> run;
        for (ObjectId id : destroying_) {
            Object* object = internal::ObjectRegistry::Find(id);
            if (!object) continue;
            if (auto* go = dynamic_cast<GameObject*>(object)) {
                run.push_back(go);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                DestroySubtreesNow(run);
                run.clear();
                DestroyComponentNow(c);
            }
        }
        DestroySubtreesNow(run);
        destroying_.clear();
    }
    // Object destroys cancelled their routines already; a component's go here, once.
    if (componentsDirty_) {
        CancelRoutinesOfDestroyed(dyingObjects_.size(), false);
        DropDestroyedComponents(dyingObjects_.size());
    }
    CompactLists();
}

void Scene::DestroyComponentNow(Component* component) {
    if (component->destroyed_) return;
    // Called before the search below, because the callback may change the owner's component list
    // and invalidate an iterator into it.
    component->CallDestroy();
    GameObject* owner = component->owner_;
    // Kept alive until the update list drops it, which holds it until then.
    auto it = std::find_if(owner->components_.begin(), owner->components_.end(),
                           [component](auto& c) { return c.get() == component; });
    if (it != owner->components_.end()) {
        destroyedComponents_.push_back(std::move(*it));
        owner->components_.erase(it);
    }
    componentsDirty_ = true;
    ++structureVersion_;
}

void Scene::DestroySubtreesNow(const std::vector<GameObject*>& roots) {
    if (roots.empty()) return;
    // Collect every subtree, parent before children; an object already dying (a descendant
    // of an earlier root) is not collected twice.
    size_t first = dyingObjects_.size();
    for (size_t r = 0; r < roots.size(); ++r) {
        if (r + kAhead < roots.size()) Prefetch(&roots[r + kAhead]->children_);
        if (r + kAhead / 2 < roots.size())
            for (const GameObject* child : roots[r + kAhead / 2]->children_)
                Prefetch(&child->dying_);
        GameObject* root = roots[r];
        if (root->dying_) continue;
        root->dying_ = true;
        dyingRoots_.push_back(root);
        size_t begin = dyingObjects_.size();
        dyingObjects_.push_back(root);
        for (size_t i = begin; i < dyingObjects_.size(); ++i)
            for (GameObject* child : dyingObjects_[i]->children_)
                if (!child->dying_) {
                    child->dying_ = true;
                    dyingObjects_.push_back(child);
                }
    }
    // By index: a callback may add a component to a dying object, which then goes too.
    for (size_t i = first; i < dyingObjects_.size(); ++i) {
        if (i + kAhead < dyingObjects_.size()) Prefetch(&dyingObjects_[i + kAhead]->components_);
        if (i + kAhead / 2 < dyingObjects_.size())
            for (auto& c : dyingObjects_[i + kAhead / 2]->components_) Prefetch(c.get());
        GameObject* o = dyingObjects_[i];
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            c->CallDestroy();
            // Out of the update list now, while the component is in the cache, rather than
            // by another walk over every component of the run.
            DropFromUpdateList(c);
        }
    }
    // A run of a good part of the scene is worked off by passes over the scene's lists, a
    // small one through its own objects; both cost O(run) at most.
    const size_t count = dyingObjects_.size() - first;
    const bool wide = count * 16 >= objects_.size() - freedObjects_;
    CancelRoutinesOfDestroyed(first, wide);

    // Detach the roots from the parents that stay, once per parent. A parent losing one
    // child of many (one of a chain of runs) looks for it alone instead of asking every
    // sibling whether it is dying.
    std::vector<std::pair<GameObject*, GameObject*>> detached;  // (parent, root)
    for (GameObject* root : dyingRoots_) {
        if (root->parent_ && !root->parent_->dying_) detached.emplace_back(root->parent_, root);
        root->parent_ = nullptr;
    }
    TouchActivity();
    std::sort(detached.begin(), detached.end());
    for (size_t i = 0; i < detached.size();) {
        GameObject* parent = detached[i].first;
        size_t end = i + 1;
        while (end < detached.size() && detached[end].first == parent) ++end;
        auto& siblings = parent->children_;
        if (end - i == 1) {
            auto it = std::find(siblings.begin(), siblings.end(), detached[i].second);
            if (it != siblings.end()) siblings.erase(it);
        } else {
            std::erase_if(siblings, [](const GameObject* c) { return c->dying_; });
        }
        i = end;
    }
    dyingRoots_.clear();

    // The run's own components left the update list above; the ones destroyed on their own
    // go now.
    DropDestroyedComponents(dyingObjects_.size());
    if (prototypeRoot_ && prototypeRoot_->dying_) prototypeRoot_ = nullptr;
    // Freed in creation order.
    if (wide) {
        const size_t n = objects_.size();
        for (size_t i = 0; i < n; ++i) {
            // Freeing reads the header, lists, name and tag, not the transform behind them.
            if (i + kAhead < n && objects_[i + kAhead]) {
                const GameObject* ahead = objects_[i + kAhead].get();
                PrefetchBlock(ahead,
                              static_cast<size_t>(reinterpret_cast<const char*>(&ahead->layer_) -
                                                  reinterpret_cast<const char*>(ahead)));
            }
            if (objects_[i] && objects_[i]->dying_) objects_[i].reset();
        }
    } else {
        std::vector<uint32_t> places;
        places.reserve(count);
        for (size_t i = first; i < dyingObjects_.size(); ++i)
            places.push_back(dyingObjects_[i]->sceneIndex_);
        std::sort(places.begin(), places.end());
        for (uint32_t place : places) objects_[place].reset();
    }
    freedObjects_ += count;
    dyingObjects_.resize(first);
    ++structureVersion_;
}

void Scene::CancelRoutinesOfDestroyed(size_t firstDying, bool wide) {
    // Ended in slot order, as a walk over all routines finds them. A routine's end may stop
    // another and start a new one in its slot, for an owner that stays: the owner is asked
    // again before each.
    auto cancel = [this](uint32_t i) {
        if (routines_[i].state != RoutineState::Running) return;
        auto* owner = static_cast<Component*>(internal::ObjectRegistry::Find(routines_[i].owner));
        if (!owner || owner->destroyed_) FinishRoutine(i, RoutineState::Cancelled);
    };
    if (wide) {
        // Slot 0 is skipped here and in the other loops, because index 0 stands for no routine in
        // links and handles.
        for (uint32_t i = 1; i < routines_.size(); ++i) cancel(i);
        return;
    }
    // Indexes are gathered before anything is cancelled, because FinishRoutine unlinks slots from
    // the very chains followed here.
    auto collect = [this](const Component* c) {
        for (uint32_t i = c->firstRoutine_; i != 0; i = routines_[i].nextOfOwner)
            cancelling_.push_back(i);
    };
    for (size_t i = firstDying; i < dyingObjects_.size(); ++i)
        for (auto& c : dyingObjects_[i]->components_) collect(c.get());
    for (auto& c : destroyedComponents_) collect(c.get());
    if (cancelling_.empty()) return;
    std::vector<uint32_t> slots;
    slots.swap(cancelling_);
    std::sort(slots.begin(), slots.end());
    for (uint32_t i : slots) cancel(i);
    slots.clear();
    if (cancelling_.empty()) cancelling_.swap(slots);  // keep the capacity
}

void Scene::DropDestroyedComponents(size_t firstDying) {
    for (size_t i = firstDying; i < dyingObjects_.size(); ++i)
        for (auto& c : dyingObjects_[i]->components_) DropFromUpdateList(c.get());
    for (auto& c : destroyedComponents_) DropFromUpdateList(c.get());
    destroyedComponents_.clear();
    componentsDirty_ = false;
}

void Scene::DropFromUpdateList(const Component* component) {
    Component*& entry = components_[component->updateIndex_];
    assert(!entry || entry == component);
    if (entry) {
        entry = nullptr;
        ++droppedComponents_;
    }
}

// Closes the gaps the frame's destroys left, keeping creation order; what stands before the
// first gap keeps its place.
void Scene::CompactLists() {
    // Example: [A, null, C, null, E] has its first gap at 1 and becomes [A, C, E]; A is not
    // touched, C is renumbered to 1 and E to 2. With no gaps counted the list is not even scanned.
    auto compact = [](auto& list, size_t& gaps, auto renumber) {
        if (gaps == 0) return;
        auto firstGap = std::find(list.begin(), list.end(), nullptr);
        size_t from = static_cast<size_t>(firstGap - list.begin());
        list.erase(std::remove(firstGap, list.end(), nullptr), list.end());
        for (size_t i = from; i < list.size(); ++i) renumber(list[i], static_cast<uint32_t>(i));
        gaps = 0;
    };
    compact(components_, droppedComponents_, [](Component* c, uint32_t i) { c->updateIndex_ = i; });
    compact(objects_, freedObjects_,
            [](const std::unique_ptr<GameObject>& o, uint32_t i) { o->sceneIndex_ = i; });
}

void Scene::ClearNonPersistent() {
    // The list keeps its capacity from load to load: a fresh one of a large scene costs new
    // pages on every growth.
    std::vector<GameObject*> roots;
    roots.swap(clearRoots_);
    CollectRoots(roots, false);
    if (prototypeRoot_) roots.push_back(prototypeRoot_);
    DestroySubtreesNow(roots);
    roots.clear();
    if (clearRoots_.empty()) clearRoots_.swap(roots);
    ApplyDestroys();
}

void Scene::ClearAll() {
    building_ = false;
    std::vector<GameObject*> roots = Roots();
    if (prototypeRoot_) roots.push_back(prototypeRoot_);
    DestroySubtreesNow(roots);
    pendingIds_.clear();
    DropDestroyedComponents(dyingObjects_.size());
    CompactLists();
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].state == RoutineState::Running) FinishRoutine(i, RoutineState::Cancelled);
}

GameObject* Scene::PrototypeRoot() {
    if (!prototypeRoot_) {
        prototypeRoot_ = CreateObject("[Prototypes]");
        prototypeRoot_->activeSelf_ = false;
        TouchActivity();
    }
    return prototypeRoot_;
}

// ---------------------------------------------------------------------------------------
// Routines.

RoutineHandle Scene::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner || owner->destroyed_ || owner->IsDestroyRequested()) {
        h.destroy();
        return {};
    }
    uint32_t index;
    if (!freeRoutines_.empty()) {
        index = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        index = static_cast<uint32_t>(routines_.size());
        routines_.push_back({});
    }
    RoutineSlot& slot = routines_[index];
    slot.handle = h;
    slot.owner = owner->Id();
    slot.state = RoutineState::Running;
    slot.prevOfOwner = 0;
    // Put at the head of the owner's doubly linked chain of slots, in which 0 marks either end.
    slot.nextOfOwner = owner->firstRoutine_;
    if (owner->firstRoutine_ != 0) routines_[owner->firstRoutine_].prevOfOwner = index;
    owner->firstRoutine_ = index;
    // Made before the resume: a routine that ends at once raises the slot's generation, and this
    // handle must keep the old one to read the final state.
    RoutineHandle handle{index, slot.generation};
    Resume(index);  // runs at once up to its first wait
    return handle;
}

void Scene::Resume(uint32_t index) {
    {
        RoutineSlot& slot = routines_[index];
        auto* owner = dynamic_cast<Component*>(internal::ObjectRegistry::Find(slot.owner));
        if (!owner || owner->destroyed_) {
            FinishRoutine(index, RoutineState::Cancelled);
            return;
        }
        slot.handle.promise().wait = {};
        slot.handle.resume();  // may start other routines: `slot` is not used after this
    }
    RoutineSlot& slot = routines_[index];
    if (slot.state != RoutineState::Running) return;  // stopped itself while running
    // The final suspend keeps the ended frame alive, so `failed` can still be read; FinishRoutine
    // then destroys the frame.
    if (slot.handle.done())
        FinishRoutine(index,
                      slot.handle.promise().failed ? RoutineState::Failed : RoutineState::Finished);
}

bool Scene::IsReady(const WaitRequest& wait, bool endOfFrame) const {
    uint64_t frame = internal::NowFrame();
    if (wait.kind == WaitKind::EndOfFrame) return endOfFrame || frame > wait.frame;
    // A wait of 0 seconds asked in frame 7 has its time reached at once, but 7 <= 7 holds it back
    // here; it is ready in frame 8.
    if (endOfFrame || frame <= wait.frame) return false;
    switch (wait.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameTime:
            // The margin forgives rounding: ten steps of 0.1 add up to 0.9999999999999999, which
            // still counts as reaching 1.
            return internal::NowGameTime() + 1e-9 >= wait.until;
        case WaitKind::RealTime:
            return internal::NowRealTime() + 1e-9 >= wait.until;
        case WaitKind::Condition:
            // An empty function counts as true; calling it would throw.
            return !wait.condition || wait.condition();
        case WaitKind::EndOfFrame:
            return true;
    }
    return true;
}

void Scene::ResumeRoutines(bool endOfFrame) {
    // Fixed up front, so routines that get new slots during the pass are not visited in it.
    // Whether the owner is active plays no part here, only whether it still exists.
    uint32_t count = static_cast<uint32_t>(routines_.size());
    for (uint32_t i = 1; i < count; ++i) {
        RoutineSlot& slot = routines_[i];
        if (slot.state != RoutineState::Running) continue;
        if (!internal::ObjectRegistry::Find(slot.owner)) {
            FinishRoutine(i, RoutineState::Cancelled);
            continue;
        }
        if (IsReady(slot.handle.promise().wait, endOfFrame)) Resume(i);
    }
}

// Ends a running routine and leaves any other slot alone. All bookkeeping is done before the frame
// is destroyed, since destructors of the routine's locals may start or stop routines: the raised
// generation makes old handles miss, and the slot may already be in use again, so `slot` is not
// touched after that.
void Scene::FinishRoutine(uint32_t index, RoutineState state) {
    RoutineSlot& slot = routines_[index];
    if (slot.state != RoutineState::Running) return;
    UnlinkRoutine(index);
    slot.state = state;
    Routine::Handle h = std::exchange(slot.handle, {});
    ++slot.generation;
    // The final state stays readable through an old handle until the slot is reused.
    slot.lastState = state;
    freeRoutines_.push_back(index);
    if (h) h.destroy();
}

void Scene::UnlinkRoutine(uint32_t index) {
    RoutineSlot& slot = routines_[index];
    // A previous link of 0 means the slot heads its chain, so the owner's own link must move on,
    // if the owner still exists.
    if (slot.prevOfOwner != 0) {
        routines_[slot.prevOfOwner].nextOfOwner = slot.nextOfOwner;
    } else if (auto* owner = static_cast<Component*>(internal::ObjectRegistry::Find(slot.owner));
               owner && owner->firstRoutine_ == index) {
        owner->firstRoutine_ = slot.nextOfOwner;
    }
    if (slot.nextOfOwner != 0) routines_[slot.nextOfOwner].prevOfOwner = slot.prevOfOwner;
    slot.prevOfOwner = slot.nextOfOwner = 0;
}

void Scene::StopRoutine(RoutineHandle handle) {
    if (handle.index == 0 || handle.index >= routines_.size()) return;
    RoutineSlot& slot = routines_[handle.index];
    if (slot.generation == handle.generation) FinishRoutine(handle.index, RoutineState::Cancelled);
}

void Scene::StopRoutinesOf(ObjectId owner) {
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].state == RoutineState::Running && routines_[i].owner == owner)
            FinishRoutine(i, RoutineState::Cancelled);
}

RoutineState Scene::GetRoutineState(RoutineHandle handle) const {
    if (handle.index == 0 || handle.index >= routines_.size()) return RoutineState::Cancelled;
    const RoutineSlot& slot = routines_[handle.index];
    if (slot.generation == handle.generation) return slot.state;
    // A handle of generation 3 reads `state` while the slot is at 3 and `lastState` at 4, even
    // when the next routine already runs there; once that one ends the slot is at 5 and the answer
    // is Cancelled.
    if (slot.generation == handle.generation + 1) return slot.lastState;
    return RoutineState::Cancelled;
}

size_t Scene::RunningRoutineCount() const {
    size_t n = 0;
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].state == RoutineState::Running) ++n;
    return n;
}

bool RoutineHandle::IsRunning() const {
    return State() == RoutineState::Running;
}

RoutineState RoutineHandle::State() const {
    // A handle may outlive the engine; it then reads as Cancelled.
    if (!Engine::HasCurrent()) return RoutineState::Cancelled;
    return Engine::Current().scene().GetRoutineState(*this);
}

}  // namespace ff
