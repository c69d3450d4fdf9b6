#include "Platform/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"

// Sections: world lifetime, registration, sync (shapes and transforms), step, raycast.

namespace ff::internal {

namespace {

// Filter of objects that take part in contacts and rays; group 0 takes part in nothing.
constexpr int kGroupAll = btBroadphaseProxy::DefaultFilter;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
// Static colliders and kinematic bodies never push one another, so their pairs stay out of
// the broadphase and Bullet runs no contact tests whose results nothing reads. They still
// meet dynamic bodies and rays (DefaultFilter, every mask).
constexpr int kGroupFixed = btBroadphaseProxy::StaticFilter;
constexpr int kMaskFixed = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

ShapeKey MakeKey(const Collider& c) {
    Vector3 scale = Abs(c.gameObject()->transform().lossyScale());
    ShapeKey key;
    key.shape = c.shape();
    switch (c.shape()) {
        case ColliderShape::Box: {
            key.dims = Vector3::Scale(Abs(static_cast<const BoxCollider&>(c).size()), scale);
            break;
        }
        case ColliderShape::Sphere: {
            float r = std::fabs(static_cast<const SphereCollider&>(c).radius());
            key.dims = {r * std::max({scale.x, scale.y, scale.z}), 0, 0};
            break;
        }
        case ColliderShape::Capsule: {
            auto& capsule = static_cast<const CapsuleCollider&>(c);
            int axis = static_cast<int>(capsule.direction());
            float across = 0;
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, scale[i]);
            float radius = std::fabs(capsule.radius()) * across;
            float height = std::max(std::fabs(capsule.height()) * scale[axis], 2 * radius);
            key.axis = axis;
            key.dims = {radius, height, 0};
            break;
        }
    }
    return key;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& key) {
    // Tiny sizes still make valid Bullet shapes; a zero-size box would divide by zero.
    constexpr float kMin = 1e-4f;
    switch (key.shape) {
        case ColliderShape::Box: {
            btVector3 half(std::max(key.dims.x, kMin) / 2, std::max(key.dims.y, kMin) / 2,
                           std::max(key.dims.z, kMin) / 2);
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lies inside the box; keep it below half the thinnest side.
            box->setMargin(
                std::min<btScalar>(0.04f, half.minAxis() == 0 ? 0.0f : half[half.minAxis()] / 2));
            return box;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(key.dims.x, kMin));
        case ColliderShape::Capsule: {
            float radius = std::max(key.dims.x, kMin);
            float cylinder = std::max(key.dims.y - 2 * radius, 0.0f);
            switch (key.axis) {
                case 0:
                    return std::make_unique<btCapsuleShapeX>(radius, cylinder);
                case 2:
                    return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                default:
                    return std::make_unique<btCapsuleShape>(radius, cylinder);
            }
        }
    }
    return nullptr;
}

// World pose of a collider's shape centre.
btTransform ColliderWorldPose(const Collider& c) {
    const Transform& t = c.gameObject()->transform();
    return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.center())));
}

// Pose of a collider's shape in its body's frame (the body object's position and rotation),
// walked down the local transforms so that it carries no round-off of a matrix inverse.
btTransform PoseInBody(const Collider& c, const GameObject* bodyObject) {
    Vector3 p = c.center();
    Quaternion q = Quaternion::Identity();
    for (const GameObject* o = c.gameObject(); o && o != bodyObject; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localRotation() * Vector3::Scale(t.localScale(), p) + t.localPosition();
        q = t.localRotation() * q;
    }
    p = Vector3::Scale(bodyObject->transform().lossyScale(), p);
    return btTransform(ToBt(q), ToBt(p));
}

btTransform ObjectPose(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

}  // namespace

// ---- world lifetime ----------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here at exit; drop Bullet objects before the world.
    for (Collider* c : colliders_) {
        c->staticActor_.reset();
        c->registered_ = false;
    }
    for (RigidBody* b : bodies_) b->actor_.reset();
    colliders_.clear();
    bodies_.clear();
    world_.reset();
}

void PhysicsWorld::EnsureWorld() {
    if (world_) return;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    placeholder_ = std::make_unique<btSphereShape>(0.01f);
}

void PhysicsWorld::DropWorldIfEmpty() {
    if (!colliders_.empty() || !bodies_.empty()) return;
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    placeholder_.reset();
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    if (world_) world_->setGravity(ToBt(gravity));
    for (RigidBody* b : bodies_) b->ApplySettings();
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::Register(Collider* collider) {
    if (collider->registered_) return;
    EnsureWorld();
    collider->registered_ = true;
    collider->attachedBody_ = nullptr;
    colliders_.push_back(collider);
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (!collider->registered_) return;
    collider->registered_ = false;
    RemoveStatic(collider);
    std::erase(colliders_, collider);
    // Drop it from its body's compound at once: no ray may reach a collider that is gone.
    if (RigidBody* body = collider->attachedBody_; body && body->actor_) {
        PhysicsActor& a = *body->actor_;
        auto at = std::find(a.colliders.begin(), a.colliders.end(), collider);
        if (at != a.colliders.end()) {
            auto i = at - a.colliders.begin();
            std::vector<Collider*> colliders = a.colliders;
            std::vector<ShapeKey> keys = a.keys;
            std::vector<btTransform> locals = a.childTransforms;
            colliders.erase(colliders.begin() + i);
            keys.erase(keys.begin() + i);
            locals.erase(locals.begin() + i);
            RebuildBodyShape(body, std::move(colliders), std::move(keys), std::move(locals));
        }
    }
    collider->attachedBody_ = nullptr;
    DropWorldIfEmpty();
}

void PhysicsWorld::Register(RigidBody* body) {
    if (body->actor_) return;
    EnsureWorld();
    auto actor = std::make_unique<PhysicsActor>();
    const Transform& t = body->transform();
    btRigidBody::btRigidBodyConstructionInfo info(body->def_.mass, nullptr, placeholder_.get());
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setWorldTransform(ObjectPose(t));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setUserPointer(actor.get());
    actor->lastPosition = t.position();
    actor->lastRotation = t.rotation();
    actor->object = std::move(rb);
    body->actor_ = std::move(actor);
    bodies_.push_back(body);
    bodyOf_.emplace(body->gameObject(), body);  // a second body on one object is ignored
    AddToWorld(body);
}

void PhysicsWorld::Unregister(RigidBody* body) {
    if (!body->actor_) return;
    RemoveFromWorld(body);
    for (Collider* c : colliders_)
        if (c->attachedBody_ == body) c->attachedBody_ = nullptr;  // static until next sync
    body->actor_.reset();
    std::erase(bodies_, body);
    if (auto it = bodyOf_.find(body->gameObject()); it != bodyOf_.end() && it->second == body) {
        bodyOf_.erase(it);
        for (RigidBody* other : bodies_)  // another body on the same object takes over
            if (other->gameObject() == body->gameObject())
                bodyOf_.emplace(other->gameObject(), other);
    }
    DropWorldIfEmpty();
}

void PhysicsWorld::AddToWorld(RigidBody* body) {
    PhysicsActor& a = *body->actor_;
    bool collides = a.hasShape;
    // Bullet sorts a body as static or moving when it is added, from its mass and flags.
    body->ApplySettings();
    const bool fixed = a.body()->isStaticOrKinematicObject();
    if (!collides)
        world_->addRigidBody(a.body(), 0, 0);
    else
        world_->addRigidBody(a.body(), fixed ? kGroupFixed : kGroupAll,
                             fixed ? kMaskFixed : kMaskAll);
    body->ApplySettings();  // adding overwrote the body's gravity with the world's
}

void PhysicsWorld::RemoveFromWorld(RigidBody* body) {
    if (body->actor_ && world_) world_->removeRigidBody(body->actor_->body());
}

void PhysicsWorld::Readd(RigidBody* body) {
    if (!body->actor_ || !world_) return;
    RemoveFromWorld(body);
    AddToWorld(body);
}

void PhysicsWorld::RemoveStatic(Collider* collider) {
    if (!collider->staticActor_) return;
    if (world_) world_->removeCollisionObject(collider->staticActor_->object.get());
    collider->staticActor_.reset();
    wakeAll_ = true;
}

// ---- sync --------------------------------------------------------------------------------

RigidBody* PhysicsWorld::FindOwner(Collider* collider) const {
    for (const GameObject* o = collider->gameObject(); o; o = o->parent())
        if (auto it = bodyOf_.find(o); it != bodyOf_.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::Sync() {
    if (!world_) return;
    for (RigidBody* b : bodies_) b->actor_->pending.clear();
    for (Collider* c : colliders_) {
        c->attachedBody_ = FindOwner(c);
        if (c->attachedBody_) c->attachedBody_->actor_->pending.push_back(c);
    }
    for (RigidBody* b : bodies_) SyncBody(b);
    for (Collider* c : colliders_) {
        if (c->attachedBody_)
            RemoveStatic(c);
        else
            SyncStatic(c);
    }
    // Bullet does not wake a sleeping body when the ground under it moves or goes away; a
    // part resting on a surface that was switched off must fall, so wake every body then.
    if (wakeAll_) {
        for (RigidBody* b : bodies_)
            if (!b->def_.isKinematic) b->actor_->body()->activate(true);
        wakeAll_ = false;
    }
}

void PhysicsWorld::SyncBody(RigidBody* body) {
    PhysicsActor& a = *body->actor_;
    const Transform& t = body->transform();
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    btRigidBody* rb = a.body();

    // Kinematic bodies follow their transform; dynamic ones jump when game code moved them.
    if (body->def_.isKinematic || position != a.lastPosition || rotation != a.lastRotation) {
        btTransform pose(ToBt(rotation), ToBt(position));
        if (!SameTransform(pose, rb->getWorldTransform())) {
            rb->setWorldTransform(pose);
            rb->setInterpolationWorldTransform(pose);
            if (!body->def_.isKinematic) rb->activate(true);
            world_->updateSingleAabb(rb);
        }
        a.lastPosition = position;
        a.lastRotation = rotation;
    }

    // The body's colliders, as the compound should now hold them (scratch reused each sync).
    a.pendingKeys.clear();
    a.pendingLocals.clear();
    for (Collider* c : a.pending) {
        a.pendingKeys.push_back(MakeKey(*c));
        a.pendingLocals.push_back(PoseInBody(*c, body->gameObject()));
    }
    if (a.pending != a.colliders || a.pendingKeys != a.keys) {
        RebuildBodyShape(body, a.pending, a.pendingKeys, a.pendingLocals);
        return;
    }
    bool moved = false;
    for (size_t i = 0; i < a.pendingLocals.size(); ++i) {
        if (SameTransform(a.pendingLocals[i], a.childTransforms[i])) continue;
        a.compound->updateChildTransform(static_cast<int>(i), a.pendingLocals[i], false);
        a.childTransforms[i] = a.pendingLocals[i];
        moved = true;
    }
    if (moved) {
        a.compound->recalculateLocalAabb();
        world_->updateSingleAabb(rb);
    }
}

void PhysicsWorld::RebuildBodyShape(RigidBody* body, std::vector<Collider*> colliders,
                                    std::vector<ShapeKey> keys, std::vector<btTransform> locals) {
    PhysicsActor& a = *body->actor_;
    RemoveFromWorld(body);
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(colliders.size()));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    for (size_t i = 0; i < colliders.size(); ++i) {
        shapes.push_back(MakeShape(keys[i]));
        compound->addChildShape(locals[i], shapes.back().get());
    }
    a.hasShape = !colliders.empty();
    a.body()->setCollisionShape(a.hasShape ? static_cast<btCollisionShape*>(compound.get())
                                           : placeholder_.get());
    a.compound = std::move(compound);
    a.shapes = std::move(shapes);
    a.colliders = std::move(colliders);
    a.keys = std::move(keys);
    a.childTransforms = std::move(locals);
    AddToWorld(body);  // mass and inertia follow the new shape in ApplySettings
    wakeAll_ = true;   // what rested on the old shape must notice the new one
}

void PhysicsWorld::SyncStatic(Collider* c) {
    ShapeKey key = MakeKey(*c);
    btTransform pose = ColliderWorldPose(*c);
    if (c->staticActor_ && c->staticActor_->keys.front() == key) {
        btCollisionObject* o = c->staticActor_->object.get();
        if (!SameTransform(o->getWorldTransform(), pose)) {
            o->setWorldTransform(pose);
            world_->updateSingleAabb(o);
            wakeAll_ = true;
        }
        return;
    }
    RemoveStatic(c);
    auto actor = std::make_unique<PhysicsActor>();
    actor->shapes.push_back(MakeShape(key));
    actor->keys.push_back(key);
    actor->colliders.push_back(c);
    actor->hasShape = true;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(actor->shapes.front().get());
    object->setWorldTransform(pose);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    object->setUserPointer(actor.get());
    actor->object = std::move(object);
    world_->addCollisionObject(actor->object.get(), kGroupFixed, kMaskFixed);
    c->staticActor_ = std::move(actor);
}

// ---- step --------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    if (!world_ || seconds <= 0) return;
    Sync();
    // No substeps and no interpolation: one step of exactly `seconds`, the same every run.
    world_->stepSimulation(seconds, 0, seconds);
    WriteBack();
}

void PhysicsWorld::WriteBack() {
    for (RigidBody* body : bodies_) {
        if (body->def_.isKinematic) continue;
        PhysicsActor& a = *body->actor_;
        const btTransform& pose = a.body()->getWorldTransform();
        Transform& t = body->transform();
        t.SetPosition(FromBt(pose.getOrigin()));
        t.SetRotation(FromBt(pose.getRotation()));
        // Remember what the transform reads back, so only a real game move counts as a jump.
        a.lastPosition = t.position();
        a.lastRotation = t.rotation();
    }
}

// ---- raycast -----------------------------------------------------------------------------

namespace {

// The collider behind one shape of a Bullet object, or null.
Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    auto* actor = static_cast<PhysicsActor*>(object->getUserPointer());
    if (!actor || actor->colliders.empty()) return nullptr;
    size_t index = childIndex >= 0 && actor->compound ? static_cast<size_t>(childIndex) : 0;
    return index < actor->colliders.size() ? actor->colliders[index] : nullptr;
}

struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
    NearestHit(const btVector3& from, const btVector3& to, const RaycastFilter* accept)
        : ClosestRayResultCallback(from, to), filter(accept) {}
    int childIndex = -1;
    const RaycastFilter* filter;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (filter && *filter) {
            Collider* collider = ColliderOf(result.m_collisionObject, child);
            // Passed over: the ray goes on as if the shape were not there.
            if (!collider || !(*filter)(*collider)) return m_closestHitFraction;
        }
        childIndex = child;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                           const RaycastFilter* filter) {
    hit = {};
    Vector3 direction = ray.direction.Normalized();
    if (!world_ || direction == Vector3{} || !(maxDistance > 0)) return false;
    Sync();

    // Clip the ray to the world's bounds: a long ray loses precision in its hit fraction.
    btVector3 lo, hi;
    world_->getBroadphase()->getBroadphaseAabb(lo, hi);
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                       (i & 4) ? hi.z() : lo.z()};
        reach = std::max(reach, Vector3::Distance(corner, ray.origin));
    }
    float length = std::min(maxDistance, reach + 1.0f);
    if (!std::isfinite(length)) return false;

    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + direction * length);
    NearestHit result(from, to, filter);
    world_->rayTest(from, to, result);
    if (!result.hasHit()) return false;

    hit.collider = ColliderOf(result.m_collisionObject, result.childIndex);
    if (!hit.collider) return false;
    hit.gameObject = hit.collider->gameObject();
    hit.rigidBody = hit.collider->attachedRigidBody();
    hit.point = FromBt(result.m_hitPointWorld);
    hit.normal = FromBt(result.m_hitNormalWorld).Normalized();
    hit.distance = result.m_closestHitFraction * length;
    return true;
}

}  // namespace ff::internal
