#pragma once
// The Bullet world behind Physics (private to Platform/Physics).
//
// Colliders and bodies register while they are active and enabled. Before every step and
// raycast, `Sync` brings Bullet up to date with the scene: it finds each collider's body,
// rebuilds a body's compound shape when its colliders or their sizes changed, moves static
// colliders and kinematic bodies to their transforms, and teleports dynamic bodies whose
// transform game code moved. After a step dynamic bodies write their transforms back.
// The world is created with the first registration and dropped with the last, so every scene
// starts from a fresh Bullet state (a replay must not inherit caches of an earlier run).

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Physics/Physics.h"

namespace ff::internal {

// Sizes of one shape after scaling; a change means the Bullet shape must be rebuilt.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    int axis = 1;
    Vector3 dims;
    bool operator==(const ShapeKey&) const = default;
};

// One Bullet collision object: a body's compound, or a static collider's single shape.
struct PhysicsActor {
    std::unique_ptr<btCollisionObject> object;  // btRigidBody for bodies
    std::unique_ptr<btCompoundShape> compound;  // bodies only
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Collider*> colliders;  // compound child index -> collider
    std::vector<ShapeKey> keys;        // parallel to colliders
    std::vector<btTransform> childTransforms;
    // Scratch of each sync: the colliders found for the body and their keys and poses.
    std::vector<Collider*> pending;
    std::vector<ShapeKey> pendingKeys;
    std::vector<btTransform> pendingLocals;
    bool hasShape = false;  // false: placeholder shape, collides with nothing
    Vector3 lastPosition;   // transform as last read or written, to see game moves
    Quaternion lastRotation;

    btRigidBody* body() const { return static_cast<btRigidBody*>(object.get()); }
};

class PhysicsWorld {
  public:
    static PhysicsWorld& Get();
    ~PhysicsWorld();

    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(RigidBody* body);
    void Unregister(RigidBody* body);

    void Sync();
    void Step(float seconds);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                 const RaycastFilter* filter = nullptr);

    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 gravity);
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int ColliderCount() const { return static_cast<int>(colliders_.size()); }

    // For RigidBody: re-adds the body so that a change of mass or kinematic flag takes hold.
    void Readd(RigidBody* body);

  private:
    PhysicsWorld() = default;
    void EnsureWorld();
    void DropWorldIfEmpty();

    RigidBody* FindOwner(Collider* collider) const;
    void SyncBody(RigidBody* body);
    void SyncStatic(Collider* collider);
    void RebuildBodyShape(RigidBody* body, std::vector<Collider*> colliders,
                          std::vector<ShapeKey> keys, std::vector<btTransform> locals);
    void AddToWorld(RigidBody* body);
    void RemoveFromWorld(RigidBody* body);
    void RemoveStatic(Collider* collider);
    void WriteBack();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btSphereShape> placeholder_;

    std::vector<Collider*> colliders_;  // registration order: keeps Bullet's order stable
    std::vector<RigidBody*> bodies_;
    std::unordered_map<const GameObject*, RigidBody*> bodyOf_;  // registered body per object
    Vector3 gravity_{0, -9.81f, 0};
    bool wakeAll_ = false;  // a static collider or a body's shape changed since the last sync
};

// Conversions between scene maths and Bullet's.
inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace ff::internal
