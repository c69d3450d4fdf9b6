/*
 * Checks which collider a ray reports, and at what distance, as colliders are disabled, moved,
 * resized, filtered, destroyed or attached to a body. The fixture puts a capsule, a ball and a box
 * on the z axis, and most rays start at the origin and run along it, so the expected distance is
 * simply the z of the front surface. Apart from the test of destruction, no test steps the engine,
 * so changes to objects must be visible to the very next ray.
 */
#include "PhysicsFixture.h"

namespace ff::testing {
namespace {

const Ray kForward{{0, 0, 0}, {0, 0, 1}};

class RaycastTest : public PhysicsTest {
  public:
    void SetUp() override {
        // The engine and physics must exist before any object is made.
        PhysicsTest::SetUp();
        // Three targets in a row along +z, created far to near so that registration order
        // cannot pass for distance order.
        far = Box("far", {0, 0, 15});
        // Radius 0.5 at z = 10 puts its front at 9.5; the box behind it, 1 deep at z = 15, starts
        // at 14.5.
        mid = Ball("mid", {0, 0, 10}, 0.5f);
        near = GameObject::Create("near");
        near->transform().SetPosition({0, 0, 5});
        // The height includes the round caps, so the capsule reaches from z = 4 to z = 6.
        near->AddComponent<CapsuleCollider>(
            CapsuleColliderDef{.radius = 0.5f, .height = 2, .direction = CapsuleDirection::Z});
        near->SetTag("Near");
    }
    // Public because the case functions reach them through a RaycastTest reference, and a test's
    // derived class may not use protected members that way.
    GameObject *far, *mid, *near;
};

TEST_F(RaycastTest, HitsTheNearestEnabledCollider) {
    struct Case {
        const char* what;
        std::function<void(RaycastTest&)> change;
        const char* expected;  // name of the hit object, or null for none
        float distance;
    };
    // Each case changes the row, and the nearest collider left in the ray's path must win. A box
    // moved to z = 2, for example, is hit at 2 - 0.5 = 1.5.
    const Case cases[] = {
        {"all enabled", [](RaycastTest&) {}, "near", 4.0f},  // capsule cap reaches z = 4
        {"nearest collider disabled",
         [](RaycastTest& t) { t.near->GetComponent<Collider>()->SetEnabled(false); }, "mid", 9.5f},
        {"nearest object inactive", [](RaycastTest& t) { t.near->SetActive(false); }, "mid", 9.5f},
        {"two nearest disabled",
         [](RaycastTest& t) {
             t.near->GetComponent<Collider>()->SetEnabled(false);
             t.mid->GetComponent<Collider>()->SetEnabled(false);
         },
         "far", 14.5f},
        {"nearest moved out of the way",
         [](RaycastTest& t) {
             // At x = 5 the capsule covers x from 4.5 to 5.5, well clear of the ray.
             t.near->transform().SetPosition({5, 0, 5});
         },
         "mid", 9.5f},
        {"far one moved in front",
         [](RaycastTest& t) {
             t.far->transform().SetPosition({0, 0, 2});
         },
         "far", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(kForward, hit));
        ASSERT_NE(hit.gameObject, nullptr);
        EXPECT_EQ(hit.gameObject->name(), c.expected);
        EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin with a unit direction along z, so the point's z equals the
        // distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        // The normal points back at the ray, on the round shapes too, because the ray meets them
        // on their axis.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        // Undo for the next case.
        for (GameObject* o : {near, mid, far}) {
            // All three are restored whatever the case changed, so a case never inherits the state
            // of the one before. `mid` is not moved by any case, so only the other two get their
            // positions back.
            o->SetActive(true);
            o->GetComponent<Collider>()->SetEnabled(true);
        }
        near->transform().SetPosition({0, 0, 5});
        far->transform().SetPosition({0, 0, 15});
    }
}

TEST_F(RaycastTest, ReportsTagPointAndRespectsMaxDistance) {
    RaycastHit hit;
    // At y = 0.25 the ray is still within the capsule's radius of 0.5, and it runs parallel to z,
    // so the hit keeps that height.
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0.25f, 0}, {0, 0, 2}}, hit));  // direction not unit
    EXPECT_TRUE(hit.collider->CompareTag("Near"));
    // The capsule's object has no RigidBody, so there is none to report.
    EXPECT_EQ(hit.rigidBody, nullptr);
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-4f);

    // The nearest surface is at 4.0: a limit of 3.9 stops short of it and 4.1 reaches it.
    EXPECT_FALSE(Physics::Raycast(kForward, hit, 3.9f));
    EXPECT_EQ(hit.collider, nullptr) << "a miss leaves no stale hit behind";
    EXPECT_TRUE(Physics::Raycast(kForward, 4.1f));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, -1}}));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 0}})) << "no direction, no hit";
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 3, 0}, {0, 0, 1}})) << "passes above all three";
}

TEST_F(RaycastTest, AFilterPassesThroughTheCollidersItRefuses) {
    // A compound body in front: the filter must see each of its shapes, not only the body.
    GameObject* body = GameObject::Create("body");
    body->transform().SetPosition({0, 0, 2});
    // The body has no collider on its own object; its shape sits on the child, which also carries
    // the tag the filter looks at.
    body->AddComponent<RigidBody>(RigidBodyDef{.useGravity = false, .isKinematic = true});
    GameObject* shield = GameObject::Create("shield", body);
    shield->AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 1, 0.2f}});
    shield->SetTag("Shield");
    struct Case {
        const char* what;
        // Returning true accepts a collider; after false the ray goes on to the next one behind
        // it.
        RaycastFilter accept;
        const char* expected;  // null: nothing hit
    };
    const Case cases[] = {
        {"everything", [](const Collider&) { return true; }, "shield"},
        {"all but the body's shape", [](const Collider& c) { return !c.CompareTag("Shield"); },
         "near"},
        {"only the far one", [](const Collider& c) { return c.gameObject()->name() == "far"; },
         "far"},
        {"only a tag nobody has", [](const Collider& c) { return c.CompareTag("DragArea"); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool hitSomething = Physics::Raycast(kForward, hit, c.accept);
        // Stops the test on a mismatch, so the object below is read only when something was hit.
        ASSERT_EQ(hitSomething, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(hit.gameObject->name(), c.expected);
        }
    }
    // Without a filter the nearest shape wins, as before.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject->name(), "shield");
}

TEST_F(RaycastTest, DestroyedColliderIsGoneAfterTheFrame) {
    Destroy(near);
    EXPECT_TRUE(Physics::Raycast(kForward)) << "still there until the end of the frame";
    // Destroy only marks the object; the step carries out the removal.
    engine().Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject, mid);

    // The object `mid` itself stays in the scene, so this shows that a collider leaves the physics
    // world without its owner.
    Destroy(mid->GetComponent<Collider>());  // the component alone
    engine().Step();
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject, far);
}

TEST_F(RaycastTest, ColliderSizeFollowsScaleAndCentre) {
    mid->transform().SetLocalScale({4, 4, 4});  // radius 2: front at z = 8
    RaycastHit hit;
    // Its front at z = 4 would otherwise hide the ball.
    near->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    auto* box = far->GetComponent<BoxCollider>();
    // The enlarged ball starts at z = 8 and would win over the box's new front at 8.5.
    mid->SetActive(false);
    // The box spans 14.5 to 15.5 at first; a centre of -5 puts its middle at z = 10, and a depth
    // of 3 then reaches 1.5 to each side.
    box->SetCenter({0, 0, -5});  // moves the box's front from 14.5 to 9.5
    box->SetSize({1, 1, 3});     // and deepens it to 8.5
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject, far);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

TEST_F(RaycastTest, ChildColliderOfABodyIsHitAndReportsItsBody) {
    GameObject* part = GameObject::Create("part");
    part->transform().SetPosition({0, 0, 3});
    auto* body = part->AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    GameObject* knob = Box("knob", {0, 0, 0}, {1, 1, 1}, part);
    // One unit in front of the parent at z = 3 is z = 2, and half the box's depth brings the face
    // to 1.5.
    knob->transform().SetLocalPosition({0, 0, -1});  // front face at z = 1.5
    Box("side", {3, 0, 3}, {1, 1, 1}, part);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject, knob);
    // The collider sits on the child while the body is on the parent, so the hit names two
    // different objects.
    EXPECT_EQ(hit.rigidBody, body);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    ASSERT_TRUE(Physics::Raycast(Ray{{3, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject->name(), "side");

    // Moving the body moves its colliders with it.
    part->transform().SetPosition({0, 0, 20});
    // The knob moved along to z = 19, behind the whole row, so the capsule at z = 4 is nearest
    // again.
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.gameObject, near);
}

}  // namespace
}  // namespace ff::testing
