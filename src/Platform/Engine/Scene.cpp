#include "Platform/Engine/Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"

namespace ff {

Scene::Scene() = default;

Scene::~Scene() {
    ClearAll();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    return raw;
}

void Scene::Destroy(Object* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    pendingIds_.push_back(object->Id());
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->parent_ && o.get() != prototypeRoot_) roots.push_back(o.get());
    return roots;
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
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->owner_->activeInHierarchy()) {
            c->CallAwake();
            c->CallEnable();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Update passes. Components added during a pass are first updated in the next frame.

void Scene::RunStartAndUpdate() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
    }
}

void Scene::RunFixedUpdate() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
}

void Scene::RunLateUpdate() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    }
}

// ---------------------------------------------------------------------------------------
// Destroys, applied at the end of the frame.

void Scene::ApplyDestroys() {
    // Destroys requested from OnDestroy are applied in the same pass.
    while (!pendingIds_.empty()) {
        destroying_.swap(pendingIds_);
        for (ObjectId id : destroying_) {
            Object* object = internal::ObjectRegistry::Find(id);
            if (!object) continue;  // went with its parent
            if (auto* go = dynamic_cast<GameObject*>(object))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(object))
                DestroyComponentNow(c);
        }
        destroying_.clear();
    }
    if (componentsDirty_) {
        std::erase(components_, nullptr);
        componentsDirty_ = false;
    }
}

void Scene::DestroyComponentNow(Component* component) {
    if (component->destroyed_) return;
    component->CallDisable();
    if (component->awoken_) component->OnDestroy();
    component->destroyed_ = true;
    StopRoutinesOf(component->Id());
    GameObject* owner = component->owner_;
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) *it = nullptr;
    componentsDirty_ = true;
    std::erase_if(owner->components_, [component](auto& c) { return c.get() == component; });
}

void Scene::DestroyNow(GameObject* object) {
    // Collect the subtree, parent before children.
    std::vector<GameObject*> subtree{object};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* child : subtree[i]->children_) subtree.push_back(child);

    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            c->CallDisable();
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            StopRoutinesOf(c->Id());
        }
    }
    if (object->parent_) std::erase(object->parent_->children_, object);
    object->parent_ = nullptr;

    std::unordered_set<const GameObject*> dying(subtree.begin(), subtree.end());
    std::unordered_set<const Component*> dyingComponents;
    for (GameObject* o : subtree)
        for (auto& c : o->components_) dyingComponents.insert(c.get());
    for (auto& c : components_)
        if (c && dyingComponents.count(c)) c = nullptr;
    componentsDirty_ = true;
    if (prototypeRoot_ && dying.count(prototypeRoot_)) prototypeRoot_ = nullptr;
    std::erase_if(objects_, [&](auto& o) { return dying.count(o.get()) > 0; });
}

void Scene::ClearNonPersistent() {
    for (GameObject* root : Roots())
        if (!root->persistent_) DestroyNow(root);
    if (prototypeRoot_) DestroyNow(prototypeRoot_);
    ApplyDestroys();
}

void Scene::ClearAll() {
    building_ = false;
    for (GameObject* root : Roots()) DestroyNow(root);
    if (prototypeRoot_) DestroyNow(prototypeRoot_);
    pendingIds_.clear();
    std::erase(components_, nullptr);
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].state == RoutineState::Running) FinishRoutine(i, RoutineState::Cancelled);
}

GameObject* Scene::PrototypeRoot() {
    if (!prototypeRoot_) {
        prototypeRoot_ = CreateObject("[Prototypes]");
        prototypeRoot_->activeSelf_ = false;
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
    if (slot.handle.done())
        FinishRoutine(index,
                      slot.handle.promise().failed ? RoutineState::Failed : RoutineState::Finished);
}

bool Scene::IsReady(const WaitRequest& wait, bool endOfFrame) const {
    uint64_t frame = internal::NowFrame();
    if (wait.kind == WaitKind::EndOfFrame) return endOfFrame || frame > wait.frame;
    if (endOfFrame || frame <= wait.frame) return false;
    switch (wait.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameTime:
            return internal::NowGameTime() + 1e-9 >= wait.until;
        case WaitKind::RealTime:
            return internal::NowRealTime() + 1e-9 >= wait.until;
        case WaitKind::Condition:
            return !wait.condition || wait.condition();
        case WaitKind::EndOfFrame:
            return true;
    }
    return true;
}

void Scene::ResumeRoutines(bool endOfFrame) {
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

void Scene::FinishRoutine(uint32_t index, RoutineState state) {
    RoutineSlot& slot = routines_[index];
    if (slot.state != RoutineState::Running) return;
    slot.state = state;
    Routine::Handle h = std::exchange(slot.handle, {});
    ++slot.generation;
    // The final state stays readable through an old handle until the slot is reused.
    slot.lastState = state;
    freeRoutines_.push_back(index);
    if (h) h.destroy();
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
    if (!Engine::HasCurrent()) return RoutineState::Cancelled;
    return Engine::Current().scene().GetRoutineState(*this);
}

}  // namespace ff
