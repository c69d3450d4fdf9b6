#pragma once
// A body simulated by Bullet. It takes the colliders on its object and its descendants (down
// to the next RigidBody) as one compound shape, with the object's origin as centre of mass.
//
// Dynamic bodies write their object's world position and rotation after every step; moving
// the object from game code teleports the body (its velocity is kept). Kinematic bodies read
// their object's transform before every step and push dynamic ones without being pushed.

#include <cstdint>
#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace ff {

namespace internal {
class PhysicsWorld;
struct PhysicsActor;
}  // namespace internal

// Axes a body may not move or turn along (world axes), combinable with `|`.
enum class RigidBodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = 0b000111,
    FreezeRotation = 0b111000,
    FreezeAll = 0b111111,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasConstraint(RigidBodyConstraints set, RigidBodyConstraints flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

enum class ForceMode {
    Force,           // newtons: changes velocity by force x step / mass over the next step
    Impulse,         // newton-seconds: changes velocity by impulse / mass at once
    VelocityChange,  // units per second added to the velocity at once, whatever the mass
    Acceleration,    // units per second squared over the next step, whatever the mass
};

struct RigidBodyDef {
    float mass = 1.0f;          // kg, above 0
    float drag = 0.0f;          // linear damping, 0 (none) to 1 (stops at once), per second
    float angularDrag = 0.05f;  // angular damping, same range
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform only
    RigidBodyConstraints constraints = RigidBodyConstraints::None;
    float friction = 0.5f;     // 0 (ice) and up
    float restitution = 0.0f;  // bounciness, 0 to 1
};

class RigidBody : public Component {
  public:
    explicit RigidBody(RigidBodyDef def = {});
    ~RigidBody() override;

    float mass() const { return def_.mass; }
    void SetMass(float kg);
    bool useGravity() const { return def_.useGravity; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return def_.isKinematic; }
    void SetKinematic(bool on);
    RigidBodyConstraints constraints() const { return def_.constraints; }
    void SetConstraints(RigidBodyConstraints constraints);
    float drag() const { return def_.drag; }
    float angularDrag() const { return def_.angularDrag; }
    void SetDrag(float linear, float angular);

    // World units per second; zero for kinematic bodies.
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    // Radians per second about world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 radiansPerSecond);

    // Ignored by kinematic bodies. Forces act during the next physics step only.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Newton-metres about world axes, during the next physics step.
    void AddTorque(Vector3 torque);

    bool IsSleeping() const;
    void WakeUp();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class internal::PhysicsWorld;
    void ApplySettings();  // pushes def_ to the Bullet body (if any)

    RigidBodyDef def_;
    std::unique_ptr<internal::PhysicsActor> actor_;  // while registered
};

}  // namespace ff
