/*
 * Builds small scenes of balls and boxes, steps them, and compares positions, velocities and
 * rotations with values worked out by hand. Tests that need an exact step length call
 * Physics::Simulate directly; the others go through the engine's RunFrames, so they also depend on
 * the frame loop driving physics. Raycasts serve as a second view of the same state, showing where
 * colliders are and which body owns them. The determinism test is the odd one out, because it
 * swaps the fixture's engine for engines of its own.
 */
#include "PhysicsFixture.h"

namespace ff::testing {
namespace {

class RigidBodyTest : public PhysicsTest {};

TEST_F(RigidBodyTest, FreeFallFollowsSemiImplicitEulerExactly) {
    GameObject* ball = Ball("ball", {0, 100, 0});
    // The closed form below has no drag term, so linear drag in the default definition would break
    // the comparison.
    auto* body = ball->AddComponent<RigidBody>(RigidBodyDef{.angularDrag = 0});
    const float dt = 0.02f;
    const int steps = 50;
    for (int i = 0; i < steps; ++i) Physics::Simulate(dt);
    // v_n = g n dt, y_n = y0 + g dt^2 n (n + 1) / 2
    const float g = -9.81f;
    EXPECT_NEAR(body->velocity().y, g * steps * dt, 1e-3f);
    // Velocity is updated before position, so step k moves the ball by g * k * dt^2. Fifty steps
    // sum k to 1275, a fall of 5.003 that ends near 94.997. Moving first and accelerating
    // afterwards would sum to 1225 and end near 95.193, far outside the tolerance.
    EXPECT_NEAR(ball->transform().position().y, 100 + g * dt * dt * steps * (steps + 1) / 2, 1e-3f);
    EXPECT_EQ(ball->transform().position().x, 0.0f);
}

// Boxes dropped in a tilted heap onto a floor, stepped through the engine's frame loop.
std::vector<Vector3> RunHeap(int frames) {
    // Both runs need the same seed. The engine is a local, so it is gone when the function returns
    // and the next run can create its own; the physics handle is declared after it and is
    // therefore released first.
    Engine engine(EngineConfig{.seed = 11});
    auto physics = Physics::Install(engine);
    GameObject* floor = GameObject::Create("floor");
    floor->AddComponent<BoxCollider>(BoxColliderDef{.size = {20, 1, 20}});
    // The floor is 1 high, so a centre at -0.5 puts its top face at y = 0.
    floor->transform().SetPosition({0, -0.5f, 0});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 6; ++i) {
        GameObject* b = GameObject::Create("box");
        // The modulo offsets shift neighbours sideways so the stack topples instead of standing.
        // The last box, i = 5, starts at (0.3, 6.5, 0.4), turned by (50, 125, 5) degrees.
        b->transform().SetPosition({0.3f * (i % 2), 1.0f + 1.1f * i, 0.2f * (i % 3)});
        b->transform().SetEulerAngles({10.0f * i, 25.0f * i, 5.0f});
        b->AddComponent<BoxCollider>();
        b->AddComponent<RigidBody>(RigidBodyDef{.mass = 1.0f + i});
        boxes.push_back(b);
    }
    engine.RunFrames(frames);
    // Each box adds two entries, its position at an even index and the x, y, z of its rotation at
    // the odd one after it. Callers that want positions must step by two.
    std::vector<Vector3> out;
    for (GameObject* b : boxes) {
        out.push_back(b->transform().position());
        Quaternion q = b->transform().rotation();
        out.push_back({q.x, q.y, q.z});
    }
    return out;
}

TEST_F(RigidBodyTest, SameSceneSimulatesBitForBitTheSame) {
    // The fixture's engine must go first: one engine at a time.
    TearDown();
    std::vector<Vector3> first = RunHeap(180);
    std::vector<Vector3> second = RunHeap(180);
    EXPECT_EQ(first, second);
    // The heap fell and came to rest above the floor.
    for (size_t i = 0; i < first.size(); i += 2) EXPECT_GT(first[i].y, 0.3f);
    // The framework calls TearDown once more after the test body, so the fixture has to be set up
    // again by then.
    SetUp();
}

TEST_F(RigidBodyTest, BallComesToRestOnTheFloor) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* ball = Ball("ball", {0, 3, 0}, 0.5f);
    auto* body = ball->AddComponent<RigidBody>();
    engine().RunFrames(240);
    // The floor's top is at 0 and the radius is 0.5, so the centre settles at 0.5, give or take a
    // little contact penetration.
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body->velocity().Length(), 0.0f, 0.05f);
}

TEST_F(RigidBodyTest, SleepingBodyFallsWhenItsGroundGoesAway) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> removeGround;
    };
    // None of these touches the ball or its body, so the body has to be woken by the change to
    // what it rests on.
    const Case cases[] = {
        {"collider disabled",
         [](GameObject* f) { f->GetComponent<Collider>()->SetEnabled(false); }},
        {"object deactivated", [](GameObject* f) { f->SetActive(false); }},
        {"moved away",
         [](GameObject* f) {
             f->transform().SetPosition({0, -50, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
        GameObject* ball = Ball("ball", {0, 0.5f, 0});
        auto* body = ball->AddComponent<RigidBody>();
        engine().RunFrames(300);  // five seconds at rest: long enough to fall asleep
        // If the body were still awake, the fall below would prove nothing about waking, so the
        // case stops here.
        ASSERT_TRUE(body->IsSleeping());
        c.removeGround(floor);
        engine().RunFrames(30);
        // Thirty frames are half a second, a fall of about 1.2 from 0.5 to roughly -0.7. The
        // margin is small, so a body that wakes several frames late fails.
        EXPECT_LT(ball->transform().position().y, -0.5f);
        Destroy(floor);
        Destroy(ball);
        // The cases share one engine and the same spot, so the old pair is destroyed and a frame
        // is run before the next floor and ball are built.
        engine().Step();
    }
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        Vector3 applied;
        float mass;
        float expectedVx;  // after one step of 0.02 s
    };
    // Force and Acceleration are scaled by the step length, while Impulse and VelocityChange act
    // at once. Only Force and Impulse are divided by mass, so the expected speeds are 1, 2, 2 and
    // 4.
    const Case cases[] = {
        {ForceMode::Force, {100, 0, 0}, 2, 100 * 0.02f / 2},
        {ForceMode::Acceleration, {100, 0, 0}, 2, 100 * 0.02f},
        {ForceMode::Impulse, {4, 0, 0}, 2, 2},
        {ForceMode::VelocityChange, {4, 0, 0}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* o = Ball("ball", {0, 0, 0});
        auto* body = o->AddComponent<RigidBody>(RigidBodyDef{.mass = c.mass, .useGravity = false});
        body->AddForce(c.applied, c.mode);
        Physics::Simulate(0.02f);
        EXPECT_NEAR(body->velocity().x, c.expectedVx, 1e-4f);
        // No force is added before this step. If the accumulated force were not cleared, the Force
        // row would go from 1 to 2.
        Physics::Simulate(0.02f);
        EXPECT_NEAR(body->velocity().x, c.expectedVx, 1e-4f) << "a force lasts one step only";
        Destroy(o);
        engine().Step();
    }
}

TEST_F(RigidBodyTest, GravityOffAndKinematicBodiesStayPut) {
    GameObject* floating = Ball("floating", {0, 5, 0});
    auto* floatingBody = floating->AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    GameObject* carried = Ball("carried", {3, 5, 0});
    auto* carriedBody = carried->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    // A kinematic body must ignore forces, so even this large one may not move it.
    carriedBody->AddForce({1000, 0, 0});
    engine().RunFrames(30);
    EXPECT_EQ(floating->transform().position(), Vector3(0, 5, 0));
    EXPECT_EQ(carried->transform().position(), Vector3(3, 5, 0));

    // A kinematic body goes where its transform goes, and rays find it there.
    carried->transform().SetPosition({3, 8, 0});
    engine().RunFrames(5);
    EXPECT_EQ(carried->transform().position(), Vector3(3, 8, 0));
    // The ray runs along +z through the new position, so it hits only if the collider moved with
    // the transform.
    EXPECT_TRUE(Physics::Raycast(Ray{{3, 8, -5}, {0, 0, 1}}));

    // Turning gravity on makes it fall; going dynamic lets the kinematic one fall too.
    floatingBody->SetUseGravity(true);
    carriedBody->SetKinematic(false);
    engine().RunFrames(30);
    // Half a second of falling covers about 1.2, enough to pass both limits, which lie 1 below the
    // heights of 5 and 8.
    EXPECT_LT(floating->transform().position().y, 4.0f);
    EXPECT_LT(carried->transform().position().y, 7.0f);
}

TEST_F(RigidBodyTest, DynamicBodiesStillMeetKinematicAndStaticOnes) {
    // Pairs of fixed objects are left out of the contact tests; a body that stops being
    // kinematic must join the contacts with static ground at once.
    GameObject* platform = Box("platform", {0, -0.5f, 0}, {4, 1, 4});
    platform->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    GameObject* ball = Ball("ball", {0, 2, 0});
    ball->AddComponent<RigidBody>();
    // This floor has no rigid body, which makes it static. It spans x from 8 to 12 and the
    // platform spans -2 to 2, so the two pairs cannot disturb each other.
    Box("floor", {10, -0.5f, 0}, {4, 1, 4});
    GameObject* crate = Box("crate", {10, 2, 0});
    auto* crateBody = crate->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    // The crate spends some frames as a fixed object above fixed ground first, so the switch below
    // has to bring back a pair that was being left out.
    engine().RunFrames(10);
    crateBody->SetKinematic(false);
    engine().RunFrames(240);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f) << "rests on the kinematic platform";
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "rests on the static floor";
}

TEST_F(RigidBodyTest, MovingADynamicBodyTeleportsItAndKeepsItsVelocity) {
    GameObject* ball = Ball("ball", {0, 0, 0});
    auto* body = ball->AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    body->SetVelocity({1, 0, 0});
    Physics::Simulate(0.5f);
    EXPECT_NEAR(ball->transform().position().x, 0.5f, 1e-5f);
    // Only the transform is written. The body must take over the new place and go on from there:
    // 10 + 1 * 0.5 = 10.5. A body that kept its own position would end at 1.0.
    ball->transform().SetPosition({10, 0, 0});
    Physics::Simulate(0.5f);
    EXPECT_NEAR(ball->transform().position().x, 10.5f, 1e-5f);
    EXPECT_NEAR(body->velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidBodyTest, FrozenRotationDoesNotTurnAndFrozenAxisDoesNotMove) {
    GameObject* o = Box("box", {0, 0, 0});
    auto* body = o->AddComponent<RigidBody>(RigidBodyDef{
        .useGravity = false,
        .constraints =
            RigidBodyConstraints::FreezeRotation | RigidBodyConstraints::FreezePositionY});
    body->SetAngularVelocity({3, 2, 1});
    body->AddTorque({10, 10, 10});
    body->AddForce({0, 500, 0});
    // Frozen axes must hold against velocities set directly as well as against forces and torques.
    // X stays free and covers about 0.5 in thirty frames at speed 1.
    body->SetVelocity({1, 1, 0});
    engine().RunFrames(30);
    EXPECT_EQ(o->transform().rotation(), Quaternion::Identity());
    EXPECT_EQ(o->transform().position().y, 0.0f);
    EXPECT_GT(o->transform().position().x, 0.4f);

    // Lifting the constraints lets it spin.
    body->SetConstraints(RigidBodyConstraints::None);
    body->SetAngularVelocity({0, 2, 0});
    engine().RunFrames(10);
    // Two radians per second for ten frames, a sixth of a second, is about 19 degrees, which
    // leaves room for angular drag.
    EXPECT_GT(Quaternion::Angle(o->transform().rotation(), Quaternion::Identity()), 5.0f);
}

TEST_F(RigidBodyTest, BodyWithoutCollidersFallsButNothingHitsIt) {
    GameObject* o = GameObject::Create("bare");
    o->AddComponent<RigidBody>();
    // The child has a collider but no body of its own, so it belongs to the body on its parent.
    GameObject* child = Box("child", {0, 0, 0}, {1, 1, 1}, o);
    auto* collider = child->GetComponent<Collider>();
    collider->SetEnabled(false);  // a dragged part: colliders off
    engine().RunFrames(30);
    EXPECT_LT(o->transform().position().y, -1.0f);
    Vector3 at = o->transform().position();
    EXPECT_FALSE(Physics::Raycast(Ray{at + Vector3{0, 0, -5}, {0, 0, 1}}));
    collider->SetEnabled(true);
    RaycastHit hit;
    // No frame runs between enabling the collider and this ray, so the collider must be found at
    // once, and where the body is now, not where it was when switched off.
    ASSERT_TRUE(
        Physics::Raycast(Ray{o->transform().position() + Vector3{0, 0, -5}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject, child);
}

TEST_F(RigidBodyTest, ReparentedColliderMovesToItsNewBody) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({5, 0, 0});
    auto* bBody = b->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
    GameObject* part = Box("part", {0, 0, 0}, {1, 1, 1}, a);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, -5}, {0, 0, 1}}, hit));
    // Passing false keeps the local position (0, 0, 0), so the part jumps to its new parent. The
    // rays below follow without a step, so queries must notice the new parent by themselves.
    part->SetParent(b, false);  // now at (5, 0, 0)
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, -5}, {0, 0, 1}}));
    ASSERT_TRUE(Physics::Raycast(Ray{{5, 0, -5}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.rigidBody, bBody);
}

}  // namespace
}  // namespace ff::testing
