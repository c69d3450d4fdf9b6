#pragma once
// A node of the scene tree: name, tag, render layer, active flag, transform, components,
// parent and ordered children. Created through the scene, owned by it, and destroyed at the
// end of the frame in which `Destroy` was called.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Transform.h"

namespace ff {

class Scene;

// Render layers by number; see `Layers` for names.
namespace Layers {
constexpr int Default = 0;
constexpr int FrontRender0 = 8;          // drawn after everything on other layers, over them
int NameToLayer(std::string_view name);  // -1 for an unknown name
const char* LayerToName(int layer);
}  // namespace Layers

class GameObject : public Object {
  public:
    // Kept in the object pool with the objects, so that a teardown frees no scattered lists.
    using ChildList = std::vector<GameObject*, internal::PoolAllocator<GameObject*>>;
    using ComponentList = std::vector<std::unique_ptr<Component>,
                                      internal::PoolAllocator<std::unique_ptr<Component>>>;

    ~GameObject() override;

    // Creates an active object in the current engine's scene, under `parent` when given.
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    void SetLayerRecursively(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    // Keeps the world placement by default, as moving an object under another should.
    // Deferred to the end of the walk when called during an activation walk (see Scene).
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    const ChildList& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    GameObject* FindChild(std::string_view name) const;       // direct children only
    GameObject* FindDescendant(std::string_view name) const;  // depth-first, first match

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Depth-first: an object before its children, siblings in order; this object included.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    const ComponentList& components() const { return components_; }

    // Keeps the object (it must be a root) and its subtree through scene loads.
    void DontDestroyOnLoad();
    bool IsPersistent() const { return persistent_; }

  private:
    friend class Scene;
    friend class Component;
    GameObject(Scene* scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation(bool becameActive);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    // What a teardown's walks read (roots, subtrees, flags, components) comes first, in the
    // lines next to the object's header, so that each walk reads one or two lines an object.
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool dying_ = false;       // its subtree is being destroyed now
    uint32_t sceneIndex_ = 0;  // its place in the scene's object list
    ChildList children_;
    ComponentList components_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = Layers::Default;
    // activeInHierarchy as of the scene's activity version: every update pass asks it of
    // every component's object, and the tree changes far less often than it is asked.
    mutable bool activeInHierarchyCache_ = false;
    mutable uint64_t activeInHierarchyVersion_ = 0;  // 0: never computed
    Transform transform_{this};
};

// Destroys an object (with its subtree) or a component at the end of this frame.
void Destroy(Object* object);
inline void Destroy(GameObject* object) {
    Destroy(static_cast<Object*>(object));
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace ff
