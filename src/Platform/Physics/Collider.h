#pragma once
// Colliders: box, sphere and capsule shapes on a game object.
//
// A collider belongs to the nearest RigidBody on its object or an ancestor and moves with it;
// without one it is static and follows its object's transform before every step and raycast.
// The enable flag is the component's own (`SetEnabled`): a disabled collider, or one whose
// object is inactive, is not in the world and no ray hits it. The tag is the object's tag.
// Sizes are in local units of the object and scale with its world scale.

#include <memory>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace ff {

class RigidBody;
namespace internal {
class PhysicsWorld;
struct PhysicsActor;
}  // namespace internal

enum class ColliderShape {
    Box,
    Sphere,
    Capsule,
};

// The capsule's long axis in the object's local space.
enum class CapsuleDirection {
    X = 0,
    Y = 1,
    Z = 2,
};

class Collider : public Component {
  public:
    ~Collider() override;

    ColliderShape shape() const { return shape_; }
    Vector3 center() const { return center_; }  // local offset of the shape's centre
    void SetCenter(Vector3 center) { center_ = center; }

    const std::string& tag() const { return gameObject()->tag(); }
    bool CompareTag(std::string_view tag) const { return gameObject()->CompareTag(tag); }

    // The body this collider moves with, or null when static. Valid after the next physics
    // step or raycast has seen the collider.
    RigidBody* attachedRigidBody() const { return attachedBody_; }

  protected:
    Collider(ColliderShape shape, Vector3 center);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class internal::PhysicsWorld;
    ColliderShape shape_;
    Vector3 center_;
    bool registered_ = false;
    RigidBody* attachedBody_ = nullptr;                    // set by the world's sync
    std::unique_ptr<internal::PhysicsActor> staticActor_;  // while it has no body
};

struct BoxColliderDef {
    Vector3 size{1, 1, 1};  // local units, full edge lengths
    Vector3 center{};       // local offset
};

class BoxCollider : public Collider {
  public:
    explicit BoxCollider(BoxColliderDef def = {})
        : Collider(ColliderShape::Box, def.center), size_(def.size) {}
    Vector3 size() const { return size_; }
    void SetSize(Vector3 size) { size_ = size; }

  private:
    Vector3 size_;
};

struct SphereColliderDef {
    float radius = 0.5f;  // local units
    Vector3 center{};
};

class SphereCollider : public Collider {
  public:
    explicit SphereCollider(SphereColliderDef def = {})
        : Collider(ColliderShape::Sphere, def.center), radius_(def.radius) {}
    float radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }

  private:
    float radius_;
};

struct CapsuleColliderDef {
    float radius = 0.5f;  // local units
    float height = 2.0f;  // local units, end to end including both caps (at least 2 x radius)
    CapsuleDirection direction = CapsuleDirection::Y;
    Vector3 center{};
};

class CapsuleCollider : public Collider {
  public:
    explicit CapsuleCollider(CapsuleColliderDef def = {})
        : Collider(ColliderShape::Capsule, def.center),
          radius_(def.radius),
          height_(def.height),
          direction_(def.direction) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    CapsuleDirection direction() const { return direction_; }
    void SetRadius(float radius) { radius_ = radius; }
    void SetHeight(float height) { height_ = height; }
    void SetDirection(CapsuleDirection direction) { direction_ = direction; }

  private:
    float radius_;
    float height_;
    CapsuleDirection direction_;
};

}  // namespace ff
