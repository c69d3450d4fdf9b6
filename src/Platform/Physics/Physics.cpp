/*
 * Forwards Physics calls to the single PhysicsWorld and hooks its step into the engine's
 * fixed-step stage.
 */
#include "Platform/Physics/Physics.h"

#include "Platform/Engine/Engine.h"
#include "Platform/Physics/PhysicsWorld.h"

namespace ff {

using internal::PhysicsWorld;

Connection Physics::Install(Engine& engine) {
    return engine.AddSystem(FrameStage::FixedStep, [] { Simulate(Time::FixedDeltaTime()); });
}

// Does nothing for zero or negative seconds, or while nothing is registered.
void Physics::Simulate(float seconds) {
    PhysicsWorld::Get().Step(seconds);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    return PhysicsWorld::Get().Raycast(ray, hit, maxDistance);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, const RaycastFilter& accept,
                      float maxDistance) {
    // The address is used only during this call, so a temporary filter will do.
    return PhysicsWorld::Get().Raycast(ray, hit, maxDistance, &accept);
}

Vector3 Physics::Gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics::SetGravity(Vector3 gravity) {
    // The value survives a dropped Bullet world: EnsureWorld applies it to the next.
    PhysicsWorld::Get().SetGravity(gravity);
}
int Physics::BodyCount() {
    return PhysicsWorld::Get().BodyCount();
}
int Physics::ColliderCount() {
    return PhysicsWorld::Get().ColliderCount();
}

}  // namespace ff
