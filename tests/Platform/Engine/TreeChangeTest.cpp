// Changing the tree from inside the life-cycle calls that walk it: activation and destroy
// walks stay consistent, and no object is left pointing at a freed one.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace ff::testing {
namespace {

// Tracks whether it is enabled; a second OnEnable without OnDisable is a broken walk.
class Probe : public Component {
  public:
    std::function<void(Probe*)> onEnable, onDisable, onDestroy;
    bool on = false;
    bool doubled = false;

  protected:
    void OnEnable() override {
        doubled |= on;
        on = true;
        if (onEnable) onEnable(this);
    }
    void OnDisable() override {
        doubled |= !on;
        on = false;
        if (onDisable) onDisable(this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(this);
    }
};

class TreeChangeTest : public EngineTest {
  protected:
    // root { a { a1 }, b, c } with a probe on each, the root inactive.
    void SetUp() override {
        EngineTest::SetUp();
        Debug::SetStandardErrorEnabled(false);
        errors_ = Debug::SubscribeLogMessages(
            [this](const std::string& m, const std::string&, LogType type) {
                if (type == LogType::Error || type == LogType::Assert) errors.push_back(m);
            });
        root = Make("root", nullptr);
        root->SetActive(false);
        a = Make("a", root);
        a1 = Make("a1", a);
        b = Make("b", root);
        c = Make("c", root);
        other = Make("other", nullptr);
    }
    void TearDown() override {
        errors_.Disconnect();
        Debug::SetStandardErrorEnabled(true);
        EngineTest::TearDown();
    }
    GameObject* Make(const char* name, GameObject* parent) {
        GameObject* o = GameObject::Create(name, parent);
        o->AddComponent<Probe>();
        return o;
    }
    static Probe* P(GameObject* o) { return o->GetComponent<Probe>(); }

    // Every probe is enabled exactly when it is active and enabled, and none was enabled twice.
    void ExpectConsistent() {
        for (GameObject* o : {root, a, a1, b, c, other}) {
            SCOPED_TRACE(o->name());
            EXPECT_EQ(P(o)->on, P(o)->IsActiveAndEnabled());
            EXPECT_FALSE(P(o)->doubled);
        }
    }
    std::vector<std::string> NamesOfChildren(GameObject* o) {
        std::vector<std::string> names;
        for (GameObject* child : o->children()) names.push_back(child->name());
        return names;
    }

  public:  // the cases of a table arrange the tree through these
    GameObject *root, *a, *a1, *b, *c, *other;
    std::vector<std::string> errors;

  private:
    Connection errors_;
};

struct ActivationCase {
    const char* name;
    std::function<void(TreeChangeTest&)> arrange;  // hooks set before the root turns active
};

TEST_F(TreeChangeTest, ChangesFromOnEnableDuringActivationLeaveEveryComponentConsistent) {
    // Each case starts from the same tree; its hooks run in the walk that activates the root.
    auto& fixture = *this;
    const ActivationCase cases[] = {
        {"a child deactivates the root being activated",
         [](TreeChangeTest& t) { P(t.a)->onEnable = [&t](Probe*) { t.root->SetActive(false); }; }},
        {"the root deactivates a child the walk has not reached",
         [](TreeChangeTest& t) { P(t.root)->onEnable = [&t](Probe*) { t.b->SetActive(false); }; }},
        {"a child moves a later sibling out of the subtree",
         [](TreeChangeTest& t) { P(t.a)->onEnable = [&t](Probe*) { t.b->SetParent(t.other); }; }},
        {"a child moves an outside object into the subtree",
         [](TreeChangeTest& t) { P(t.a)->onEnable = [&t](Probe*) { t.other->SetParent(t.a); }; }},
        {"a child activates an inactive sibling",
         [](TreeChangeTest& t) {
             t.c->SetActive(false);
             P(t.a)->onEnable = [&t](Probe*) { t.c->SetActive(true); };
         }},
        {"a child reorders its siblings",
         [](TreeChangeTest& t) { P(t.b)->onEnable = [&t](Probe*) { t.b->SetSiblingIndex(0); }; }},
        {"a child disables a later component",
         [](TreeChangeTest& t) { P(t.a)->onEnable = [&t](Probe*) { P(t.c)->SetEnabled(false); }; }},
    };
    for (const ActivationCase& test : cases) {
        SCOPED_TRACE(test.name);
        TearDown();
        SetUp();
        test.arrange(fixture);
        root->SetActive(true);
        ExpectConsistent();
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(TreeChangeTest, AMoveDuringActivationIsAppliedBeforeTheActivatingCallReturns) {
    P(a)->onEnable = [this](Probe*) {
        b->SetParent(other);
        EXPECT_EQ(b->parent(), root);  // deferred: the walk is still going
    };
    root->SetActive(true);
    EXPECT_EQ(b->parent(), other);
    EXPECT_EQ(NamesOfChildren(root), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(P(b)->on);  // moved under an active root: still enabled, once
    ExpectConsistent();
}

TEST_F(TreeChangeTest, ChangesFromOnDisableDuringDeactivationLeaveEveryComponentConsistent) {
    root->SetActive(true);
    P(a)->onDisable = [this](Probe*) { root->SetActive(true); };  // back on, mid-walk
    P(b)->onDisable = [this](Probe*) { c->SetParent(other); };
    root->SetActive(false);
    ExpectConsistent();
    P(a)->onDisable = nullptr;
    root->SetActive(false);
    ExpectConsistent();
    EXPECT_EQ(c->parent(), other);
}

TEST_F(TreeChangeTest, MovingObjectsOutOfOrIntoADyingSubtreeIsRefusedAndNothingDangles) {
    root->SetActive(true);
    GameObject* keeper = GameObject::Create("keeper");
    P(a)->onDestroy = [&](Probe*) {
        a1->SetParent(keeper);  // out of the dying subtree
        other->SetParent(b);    // into it
        GameObject::Create("late child", c);
    };
    Destroy(root);
    engine().Step();

    EXPECT_TRUE(keeper->children().empty());
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_TRUE(P(other)->on);
    EXPECT_EQ(scene().Find("late child"), nullptr);
    EXPECT_EQ(scene().ObjectCount(), 2u);  // keeper and other
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Move it before calling Destroy"), std::string::npos) << errors[0];
    EXPECT_NE(errors[2].find("destroyed with it"), std::string::npos) << errors[2];
}

}  // namespace
}  // namespace ff::testing
