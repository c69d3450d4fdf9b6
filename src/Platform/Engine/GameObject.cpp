/*
 * Keeps a tree of named objects and turns changes in it into wake, enable and disable calls on
 * their components. Whether an object is active depends on its own flag and those of its
 * ancestors, and the answer is cached against a version number held by the scene. SetActive and
 * SetParent change the flag or the links first, then call TouchActivity, and only then ask the
 * scene to walk the subtree, because the walk compares the fresh state with the one it spreads.
 * While such a walk runs, moves and reorderings are handed to the scene's Defer instead of being
 * applied. Creating or destroying objects here needs a current Engine.
 */
#include "Platform/Engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Scene.h"

namespace ff {

namespace Layers {
// Matching is exact and case-sensitive; an unknown name gives -1, which LayerToName turns into an
// empty string.
int NameToLayer(std::string_view name) {
    if (name == "Default") return Default;
    if (name == "FrontRender0") return FrontRender0;
    return -1;
}
const char* LayerToName(int layer) {
    switch (layer) {
        case Default:
            return "Default";
        case FrontRender0:
            return "FrontRender0";
        default:
            return "";
    }
}
}  // namespace Layers

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Engine::Current().scene().CreateObject(std::move(name), parent);
}

void GameObject::SetLayerRecursively(int layer) {
    layer_ = layer;
    for (GameObject* child : children_) child->SetLayerRecursively(layer);
}

bool GameObject::activeInHierarchy() const {
    const uint64_t version = scene_->activityVersion_;
    // A cached answer counts only while its version equals the scene's, so a change to a flag or
    // parent link must be followed by TouchActivity.
    if (activeInHierarchyVersion_ != version) {
        // Through the parent's own cache: after a change each object is worked out once.
        activeInHierarchyCache_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy());
        activeInHierarchyVersion_ = version;
    }
    return activeInHierarchyCache_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    scene_->TouchActivity();
    // Under an inactive parent the flag is stored but nothing in the subtree changes its effective
    // state, so no walk is needed.
    if (parentActive && !IsDestroyRequested() && !dying_) scene_->WalkActivation(this, active);
}

// Walks the subtree that changed state, parent before children. Children that are
// inactive themselves did not change and are skipped. A call in the walk may flip the state
// back (SetActive on this object or an ancestor): that call walked the subtree itself, so
// this walk stops as soon as the state is no longer the one it spreads.
void GameObject::PropagateActivation(bool becameActive) {
    if (scene_->building_) return;  // the scene build wakes everything when it ends
    // Indexed loops that reread the size: the calls below can attach components or add children,
    // which would invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy() != becameActive) return;
        Component* c = components_[i].get();
        if (becameActive) {
            c->CallAwake();
            c->CallEnable();
        } else {
            c->CallDisable();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        if (activeInHierarchy() != becameActive) return;
        if (children_[i]->activeSelf_) children_[i]->PropagateActivation(becameActive);
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (dying_ || (newParent && newParent->dying_)) {
        Debug::LogError("SetParent: '" + name_ + "' cannot move " +
                        (dying_ ? "out of a subtree" : "under '" + newParent->name_ + "'") +
                        " that is being destroyed. Move it before calling Destroy, or destroy "
                        "it too");
        return;
    }
    if (scene_->IsWalkingActivation()) {
        scene_->Defer({.object = this,
                       .parent = newParent,
                       .toRoot = newParent == nullptr,
                       .worldPositionStays = worldPositionStays});
        return;
    }
    // Starts at the new parent itself, so parenting an object to itself is refused too; the tree
    // is still untouched at this point.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (!FF_VERIFY(p != this,
                       "SetParent: an object cannot become a child of its own "
                       "descendant; detach the descendant first"))
            return;
    }
    // World pose and active state both depend on the parent chain, so they are read before the
    // links change.
    Vector3 worldPos = transform_.position();
    Quaternion worldRot = transform_.rotation();
    bool wasActive = activeInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    transform_.MarkMoved();
    scene_->TouchActivity();
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    bool isActive = activeInHierarchy();
    if (wasActive != isActive) scene_->WalkActivation(this, isActive);
}

int GameObject::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    if (scene_->IsWalkingActivation()) {
        scene_->Defer({.object = this, .parent = {}, .siblingIndex = std::max(0, index)});
        return;
    }
    scene_->TouchStructure();
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The limit is the list without this object: among three siblings, index 5 is clamped to 2,
    // which puts it last.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Depth first, in sibling order: with children A and X, where A also has a child X, the one under
// A is found first.
GameObject* GameObject::FindDescendant(std::string_view name) const {
    for (GameObject* child : children_) {
        if (child->name_ == name) return child;
        if (GameObject* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set before Awake and OnEnable can run, since they may use gameObject().
    raw->owner_ = this;
    components_.push_back(std::move(component));
    scene_->Register(raw);
    if (!scene_->building_ && activeInHierarchy()) {
        raw->CallAwake();
        raw->CallEnable();
    }
}

void GameObject::DontDestroyOnLoad() {
    if (parent_) {
        Debug::LogWarning("DontDestroyOnLoad: '" + name_ +
                          "' is not a root object; its root is kept");
        GameObject* root = this;
        while (root->parent_) root = root->parent_;
        // The root has no parent, so this call goes straight to setting the flag there; this
        // object's own flag stays as it was.
        root->DontDestroyOnLoad();
        return;
    }
    persistent_ = true;
}

void Destroy(Object* object) {
    if (!object) return;
    Engine::Current().scene().Destroy(object);
}

}  // namespace ff
