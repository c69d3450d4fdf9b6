/*
 * Exercises the tree of game objects: the order of component lookups, deferred destruction, world
 * transforms, active state and the refusal of cycles. The tests share one small tree, built afresh
 * by the fixture for each of them, and then change it through parenting, activation or transform
 * calls. World values and active state are read before a change as well as after it, so that an
 * answer left over from the earlier read is caught. Destruction takes effect in engine().Step(),
 * so those tests compare handles on both sides of that call.
 */
#include <functional>

#include "EngineFixture.h"

namespace ff::testing {
namespace {

// The five pointers are raw and are not cleared when their objects go. After a destroy has been
// applied, ask a Handle taken beforehand instead of using the pointer.
class HierarchyTest : public EngineTest {
  protected:
    // root(r) -> a(a) -> a1(a1), a2(a2, inactive) ; root -> b(b)
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::Create("root");
        a = GameObject::Create("a", root);
        a1 = GameObject::Create("a1", a);
        a2 = GameObject::Create("a2", a);
        b = GameObject::Create("b", root);
        for (GameObject* o : {root, a, a1, a2, b}) o->AddComponent<Recorder>(&log_, o->name());
        // a2 is the one inactive object, so a lookup with and without the inactive flag differs by
        // exactly its Recorder.
        a2->SetActive(false);
    }
    static std::vector<std::string> Labels(const std::vector<Recorder*>& rs) {
        std::vector<std::string> out;
        for (auto* r : rs) out.push_back(r->label());
        return out;
    }
    GameObject *root, *a, *a1, *a2, *b;
};

TEST_F(HierarchyTest, ComponentsInChildrenAreDepthFirstParentBeforeChildren) {
    using L = std::vector<std::string>;
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Recorder>()), (L{"root", "a", "a1", "b"}));
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Recorder>(true)),
              (L{"root", "a", "a1", "a2", "b"}));
    // Swaps a1 and a2 under a, which shows that the lookup follows sibling order and not the order
    // of creation.
    a1->SetSiblingIndex(1);
    EXPECT_EQ(Labels(root->GetComponentsInChildren<Recorder>(true)),
              (L{"root", "a", "a2", "a1", "b"}));
}

TEST_F(HierarchyTest, ComponentInParentSearchesUpFromItself) {
    struct Marker : Component {};
    root->AddComponent<Marker>();
    EXPECT_EQ(a1->GetComponentInParent<Marker>(), root->GetComponent<Marker>());
    // a2 now has a Marker of its own but is inactive: the plain search passes over it and goes on
    // up to root, while the search with the flag stops at it.
    auto* own = a2->AddComponent<Marker>();
    EXPECT_EQ(a2->GetComponentInParent<Marker>(), root->GetComponent<Marker>())
        << "the inactive object itself is skipped";
    EXPECT_EQ(a2->GetComponentInParent<Marker>(true), own);
}

TEST_F(HierarchyTest, DestroyIsDeferredAndHandlesReadEmptyAfterwards) {
    // Both handles have to be taken before the step, while the objects still exist. The second one
    // belongs to a component of a child, which is never destroyed by name.
    Handle<GameObject> handleA = a;
    Handle<Recorder> handleChild = a1->GetComponent<Recorder>();
    Destroy(a);
    EXPECT_TRUE(handleA.IsValid()) << "still there until the end of the frame";
    EXPECT_TRUE(a->IsDestroyRequested());
    engine().Step();
    EXPECT_FALSE(handleA.IsValid());
    EXPECT_FALSE(handleChild.IsValid()) << "children go with their parent";
    // root had a and b as children, and b is left.
    EXPECT_EQ(root->childCount(), 1u);
    // A new object may reuse the slot; the old handle must not see it.
    GameObject* fresh = GameObject::Create("fresh");
    EXPECT_FALSE(handleA.IsValid());
    EXPECT_EQ(Handle<GameObject>(fresh).Get(), fresh);
}

TEST_F(HierarchyTest, DestroyingAComponentKeepsItsObject) {
    auto* r = b->GetComponent<Recorder>();
    Handle<Recorder> handle = r;
    Destroy(r);
    engine().Step();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(b->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root->FindChild("b"), b);
}

TEST_F(HierarchyTest, WorldTransformDerivesFromParents) {
    root->transform().SetLocalPosition({1, 0, 0});
    root->transform().SetLocalRotation(Quaternion::Euler({0, 90, 0}));
    root->transform().SetLocalScale({2, 2, 2});
    a->transform().SetLocalPosition({0, 0, 1});
    Vector3 p = a->transform().position();
    // +Z rotated 90 degrees about Y is +X; scaled by 2, then offset by the root.
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);

    // Reparenting keeps the world placement.
    a->SetParent(nullptr);
    Vector3 q = a->transform().position();
    EXPECT_NEAR(q.x, 3, 1e-5);
    EXPECT_NEAR(q.z, 0, 1e-5);
    // a1 has no offset from a, so it must be found at the same place, although a's local values
    // were rewritten by the move to the top.
    EXPECT_NEAR(a1->transform().position().x, 3, 1e-4);
}

// World matrices are kept between reads: every change above a transform, made after its
// world value was read, must show in the next read.
TEST_F(HierarchyTest, WorldValuesFollowEveryChangeAboveThemAfterTheyWereRead) {
    // The world matrix of `o` from its locals alone, walking the parents afresh.
    const std::function<Matrix4x4(GameObject*)> fresh = [&](GameObject* o) {
        const Transform& t = o->transform();
        Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        // The parent's matrix goes on the left, so a1 under a under root gives root * a * a1. Only
        // local values are read on the way, which keeps the expected result independent of any
        // stored world matrix.
        return o->parent() ? fresh(o->parent()) * local : local;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on one another and run in this order. b moves while a and a1 hang below
    // it, so its move must reach both of them; put ahead of the reparenting, it would test b
    // alone.
    const std::vector<Change> changes = {
        {"root moved",
         [&] {
             root->transform().SetLocalPosition({4, 5, 6});
         }},
        {"root turned",
         [&] {
             root->transform().Rotate({0, 30, 0});
         }},
        {"root scaled",
         [&] {
             root->transform().SetLocalScale({1, 3, 1});
         }},
        {"a placed in the world",
         [&] {
             a->transform().SetPosition({-2, 1, 0});
         }},
        {"a turned in the world",
         [&] {
             a->transform().SetEulerAngles({10, 20, 30});
         }},
        {"a1 looks at a point",
         [&] {
             a1->transform().LookAt({9, 9, 9});
         }},
        {"a moved under b", [&] { a->SetParent(b, false); }},
        {"b moved",
         [&] {
             b->transform().Translate({0, 0, 7});
         }},
        {"a back to the top", [&] { a->SetParent(nullptr, true); }},
    };
    // The comparison below looks at positions only. With this offset a turn or a scale of root or
    // a moves a1, where a child at its parent's origin would stay put and hide a stale matrix.
    a1->transform().SetLocalPosition({0, 1, 2});
    b->transform().SetLocalPosition({0, -3, 1});  // so that moving under b moves
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (GameObject* o : {root, a, a1, b}) o->transform().position();  // kept now
        change.apply();
        for (GameObject* o : {root, a, a1, b}) {
            const Vector3 kept = o->transform().position();
            // The origin sent through the matrix yields its translation, which is the world
            // position.
            const Vector3 expected = fresh(o).MultiplyPoint3x4({0, 0, 0});
            EXPECT_NEAR((kept - expected).Length(), 0, 1e-4) << o->name();
        }
    }
}

// A programmer's mistake: debug builds stop on it, release builds log it and change nothing.
TEST_F(HierarchyTest, ActiveInHierarchyFollowsEveryChangeAfterItWasRead) {
    // Each step reads the whole tree first, so an answer kept from before the change shows.
    const auto states = [&] {
        // One digit per object in the order root, a, a1, a2, b, so "11101" means that a2 alone is
        // inactive.
        std::string out;
        for (GameObject* o : {root, a, a1, a2, b}) out += o->activeInHierarchy() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(states(), "11101");
    // Switching root off hides the whole tree but leaves each object's own flag as it was, so
    // switching it on again brings back all except a2.
    root->SetActive(false);
    EXPECT_EQ(states(), "00000");
    root->SetActive(true);
    a1->SetParent(a2);  // under an inactive parent
    EXPECT_EQ(states(), "11001");
    // a1 travels along as a2's child, so activating a2 turns on both, and switching b off later
    // turns off all three.
    a2->SetParent(b);
    a2->SetActive(true);
    EXPECT_EQ(states(), "11111");
    b->SetActive(false);
    EXPECT_EQ(states(), "11000");
    a2->SetParent(nullptr);  // out from under the inactive parent
    EXPECT_EQ(states(), "11110");
    // The new object's own flag is on from the start. It reads inactive because of b, and becomes
    // active with b without a call of its own.
    GameObject* late = GameObject::Create("late", b);
    EXPECT_FALSE(late->activeInHierarchy());
    b->SetActive(true);
    EXPECT_TRUE(late->activeInHierarchy());
}

// root is above a and a above a1, so the requested link would close a loop, and a walk up the
// parents would never reach a top.
TEST_F(HierarchyTest, ParentingUnderOwnDescendantIsRefused) {
    int asserts = 0;
    Connection listening = Debug::SubscribeLogMessages(
        [&](const std::string& message, const std::string&, LogType type) {
            if (type == LogType::Assert && message.find("own descendant") != std::string::npos)
                ++asserts;
        });
    // In a debug build the statement runs in a child process that must die with this message, so
    // the parent checked below is untouched and the child's count is lost. With NDEBUG it runs
    // right here, which is why the count is compared only then.
    EXPECT_DEBUG_DEATH(root->SetParent(a1), "own descendant");
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(a1->parent(), a);
#ifdef NDEBUG
    EXPECT_EQ(asserts, 1);
#endif
}

}  // namespace
}  // namespace ff::testing
