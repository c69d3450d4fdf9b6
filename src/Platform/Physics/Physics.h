#pragma once
// Physics: public header of Platform/Physics (Bullet underneath, never seen by callers).
//
//   auto physics = Physics::Install(engine);        // one step per FrameStage::FixedStep
//   body->AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 2, 1}});
//   body->AddComponent<RigidBody>(RigidBodyDef{.mass = 2});
//   RaycastHit hit;
//   if (Physics::Raycast(camera->ScreenPointToRay(touch.position), hit)) hit.gameObject ...
//
// Main thread only. World units are metres, time in seconds.

#include <functional>
#include <limits>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Ray.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Physics/RigidBody.h"

namespace ff {

class Engine;
class GameObject;

// What a ray hit. The pointers are valid until the end of the frame (a destroyed object
// goes at the end of the frame); keep a Handle to hold on to them longer.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    RigidBody* rigidBody = nullptr;    // the body the collider moves with, or null
    Vector3 point;                     // world space
    Vector3 normal;                    // world space, unit length
    float distance = 0;                // from the ray's origin, world units
};

// Which colliders a filtered raycast may hit; the others are passed through.
using RaycastFilter = std::function<bool(const Collider&)>;

class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Steps the world once per fixed step; keep the connection while physics runs.
    [[nodiscard]] static Connection Install(Engine& engine);

    // Brings every collider and body up to date with its transform, then advances the world
    // by `seconds` in one step. Install's system calls it with the fixed step.
    static void Simulate(float seconds);

    // The nearest enabled collider along the ray within `maxDistance`, or false. A ray that
    // starts inside a collider does not hit that collider.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
    // The nearest enabled collider that `accept` takes; the ray passes through the others
    // (a drag surface under loose parts, a part behind the one being dragged).
    static bool Raycast(const Ray& ray, RaycastHit& hit, const RaycastFilter& accept,
                        float maxDistance = kInfinity);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity) {
        RaycastHit ignored;
        return Raycast(ray, ignored, maxDistance);
    }

    static Vector3 Gravity();  // (0, -9.81, 0) unless set
    static void SetGravity(Vector3 gravity);

    // Bodies and colliders currently in the world (for tests and statistics).
    static int BodyCount();
    static int ColliderCount();
};

}  // namespace ff
