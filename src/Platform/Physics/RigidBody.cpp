/*
 * Holds a body's settings in def_ and mirrors them onto a Bullet body that exists only while the
 * component is registered with PhysicsWorld. Enabling registers it; disabling, destroying or
 * destructing it unregisters it. Setters store into def_ first, so a change made while there is no
 * actor_ is kept, then push it through ApplySettings or have PhysicsWorld re-add the body.
 * Velocities, forces and torques are not stored: they go straight to the Bullet body and are
 * dropped when there is none.
 */
#include "Platform/Physics/RigidBody.h"

#include <algorithm>

#include "Platform/Physics/PhysicsWorld.h"

namespace ff {

using internal::FromBt;
using internal::PhysicsWorld;
using internal::ToBt;

RigidBody::RigidBody(RigidBodyDef def) : def_(def) {
    // Bullet treats mass 0 as immovable, so 0 or a negative value becomes 1e-6.
    def_.mass = std::max(def_.mass, 1e-6f);
}

RigidBody::~RigidBody() {
    // Unregister may already have run from OnDisable or OnDestroy, so it must accept a body that
    // is no longer registered.
    PhysicsWorld::Get().Unregister(this);
}

void RigidBody::OnEnable() {
    PhysicsWorld::Get().Register(this);
}
void RigidBody::OnDisable() {
    PhysicsWorld::Get().Unregister(this);
}
void RigidBody::OnDestroy() {
    PhysicsWorld::Get().Unregister(this);
}

void RigidBody::ApplySettings() {
    if (!actor_) return;
    btRigidBody* rb = actor_->body();
    if (def_.isKinematic) {
        // Zero mass means infinite inertia to Bullet, so collisions cannot push the body.
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(def_.mass, inertia);
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(def_.mass, inertia);
        rb->updateInertiaTensor();
        // A body that was kinematic still carries DISABLE_DEACTIVATION, which setActivationState
        // would not overwrite; without the forced change it could never sleep again.
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    }
    int flags = rb->getFlags();
    // Bullet hands the world's gravity to dynamic bodies as they are added unless this flag is
    // set, which would undo the zero gravity set below.
    rb->setFlags(def_.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                 : flags | BT_DISABLE_WORLD_GRAVITY);
    Vector3 gravity = PhysicsWorld::Get().gravity();
    rb->setGravity(def_.useGravity && !def_.isKinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    // Bullet scales velocity by (1 - damping) to the power of the step time, so 0.5 halves it each
    // second.
    rb->setDamping(std::clamp(def_.drag, 0.0f, 1.0f), std::clamp(def_.angularDrag, 0.0f, 1.0f));
    auto factor = [&](RigidBodyConstraints flag) {
        return HasConstraint(def_.constraints, flag) ? 0.0f : 1.0f;
    };
    rb->setLinearFactor(btVector3(factor(RigidBodyConstraints::FreezePositionX),
                                  factor(RigidBodyConstraints::FreezePositionY),
                                  factor(RigidBodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(factor(RigidBodyConstraints::FreezeRotationX),
                                   factor(RigidBodyConstraints::FreezeRotationY),
                                   factor(RigidBodyConstraints::FreezeRotationZ)));
    rb->setFriction(def_.friction);
    rb->setRestitution(def_.restitution);
}

void RigidBody::SetMass(float kg) {
    def_.mass = std::max(kg, 1e-6f);
    PhysicsWorld::Get().Readd(this);
}

void RigidBody::SetUseGravity(bool on) {
    def_.useGravity = on;
    ApplySettings();
    WakeUp();
}

void RigidBody::SetKinematic(bool on) {
    if (def_.isKinematic == on) return;
    def_.isKinematic = on;
    // Bullet picks default collision filtering from the static and kinematic flags when a body is
    // added, so the switch needs a re-add.
    PhysicsWorld::Get().Readd(this);
    WakeUp();
}

void RigidBody::SetConstraints(RigidBodyConstraints constraints) {
    def_.constraints = constraints;
    ApplySettings();
    // A frozen axis also stops what it was doing at once.
    if (actor_) {
        btRigidBody* rb = actor_->body();
        rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
        rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
    }
}

void RigidBody::SetDrag(float linear, float angular) {
    def_.drag = linear;
    def_.angularDrag = angular;
    ApplySettings();
}

Vector3 RigidBody::velocity() const {
    return actor_ ? FromBt(actor_->body()->getLinearVelocity()) : Vector3{};
}

void RigidBody::SetVelocity(Vector3 velocity) {
    if (!actor_ || def_.isKinematic) return;
    // With FreezePositionY the factor is (1, 0, 1), so a requested (3, 5, 0) becomes (3, 0, 0).
    actor_->body()->setLinearVelocity(ToBt(velocity) * actor_->body()->getLinearFactor());
    WakeUp();
}

Vector3 RigidBody::angularVelocity() const {
    return actor_ ? FromBt(actor_->body()->getAngularVelocity()) : Vector3{};
}

void RigidBody::SetAngularVelocity(Vector3 radiansPerSecond) {
    if (!actor_ || def_.isKinematic) return;
    actor_->body()->setAngularVelocity(ToBt(radiansPerSecond) * actor_->body()->getAngularFactor());
    WakeUp();
}

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (!actor_ || def_.isKinematic) return;
    btRigidBody* rb = actor_->body();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            rb->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rb->applyCentralForce(f * def_.mass);
            break;
        case ForceMode::Impulse:
            rb->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Multiplying by mass cancels Bullet's division by it: a change of 2 on a 10 kg body
            // is an impulse of 20, and 20 / 10 is 2 again.
            rb->applyCentralImpulse(f * def_.mass);
            break;
    }
    WakeUp();
}

void RigidBody::AddTorque(Vector3 torque) {
    if (!actor_ || def_.isKinematic) return;
    actor_->body()->applyTorque(ToBt(torque));
    WakeUp();
}

bool RigidBody::IsSleeping() const {
    return actor_ && !def_.isKinematic && !actor_->body()->isActive();
}

void RigidBody::WakeUp() {
    // The true argument bypasses Bullet's own check for kinematic bodies, hence the test here; the
    // call also restarts the body's sleep timer.
    if (actor_ && !def_.isKinematic) actor_->body()->activate(true);
}

}  // namespace ff
