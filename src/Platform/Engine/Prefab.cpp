#include "Platform/Engine/Prefab.h"

#include "Platform/Engine/Engine.h"

namespace ff {

Prefab::Prefab(std::string name, Recipe recipe)
    : name_(std::move(name)), recipe_(std::move(recipe)) {}

Prefab::~Prefab() = default;

GameObject* Prefab::Prototype() const {
    if (GameObject* existing = prototype_.Get()) return existing;
    if (!Engine::HasCurrent()) return nullptr;
    // Under the inactive prototype root: readable, but never awake or updated.
    GameObject* prototype = Build(Engine::Current().scene().PrototypeRoot(), true);
    prototype_ = prototype;
    return prototype;
}

GameObject* Prefab::Instantiate(GameObject* parent) const {
    GameObject* copy = Build(parent, false);
    copy->SetActive(true);
    return copy;
}

GameObject* Prefab::Instantiate(GameObject* parent, Vector3 position, Quaternion rotation) const {
    GameObject* copy = Build(parent, false);
    copy->transform().SetPositionAndRotation(position, rotation);
    copy->SetActive(true);
    return copy;
}

// Builds the copy inactive so that Awake and OnEnable see the finished object with all of its
// components and children, as they would for an object loaded with its scene.
GameObject* Prefab::Build(GameObject* parent, bool active) const {
    Scene& scene = Engine::Current().scene();
    GameObject* root = scene.CreateObject(name_, parent);
    if (!active) root->SetActive(false);
    if (recipe_) recipe_(*root);
    return root;
}

GameObject* Instantiate(const Prefab& prefab, GameObject* parent, Vector3 position,
                        Quaternion rotation) {
    return prefab.Instantiate(parent, position, rotation);
}

}  // namespace ff
