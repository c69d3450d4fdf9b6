#pragma once
// Templates to copy. A prefab keeps an inactive prototype (readable: a template's power, ID,
// ...) and makes independent copies by running its recipe again.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace ff {

class Prefab {
  public:
    // Builds the object's components and children under `root` (already created and named).
    using Recipe = std::function<void(GameObject& root)>;

    Prefab(std::string name, Recipe recipe);
    ~Prefab();

    const std::string& name() const { return name_; }
    // The inactive prototype, built on first use; lives under the scene's prototype root and
    // is rebuilt after a scene load.
    GameObject* Prototype() const;
    template <class T>
    T* PrototypeComponent() const {
        GameObject* p = Prototype();
        return p ? p->GetComponent<T>() : nullptr;
    }

    GameObject* Instantiate(GameObject* parent = nullptr) const;
    GameObject* Instantiate(GameObject* parent, Vector3 position, Quaternion rotation) const;

  private:
    GameObject* Build(GameObject* parent, bool active) const;
    std::string name_;
    Recipe recipe_;
    mutable Handle<GameObject> prototype_;
};

using PrefabRef = std::shared_ptr<const Prefab>;

// Copies a prefab: a fresh object built from its recipe at `position`/`rotation` (world).
GameObject* Instantiate(const Prefab& prefab, GameObject* parent, Vector3 position,
                        Quaternion rotation);

}  // namespace ff
