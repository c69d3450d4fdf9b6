/*
 * Enabling a collider puts it in the physics world; disabling or destroying it takes it out.
 */
#include "Platform/Physics/Collider.h"

#include "Platform/Physics/PhysicsWorld.h"

namespace ff {

using internal::PhysicsWorld;

Collider::Collider(ColliderShape shape, Vector3 center) : shape_(shape), center_(center) {}

Collider::~Collider() {
    // After OnDisable or OnDestroy this returns early, since registered_ is already false.
    PhysicsWorld::Get().Unregister(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Register(this);
}
void Collider::OnDisable() {
    PhysicsWorld::Get().Unregister(this);
}
void Collider::OnDestroy() {
    PhysicsWorld::Get().Unregister(this);
}

}  // namespace ff
