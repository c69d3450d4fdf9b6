// What callbacks and destructors see while a frame's destroys are applied in several runs:
// object destroys between component destroys, and destroys requested from OnDestroy. Each
// case runs in a bare scene and among idle roots with running routines, so that a run is
// once a good part of the scene and once a small part of it.

#include <algorithm>

#include "EngineFixture.h"

namespace ff::testing {
namespace {

// Logs OnDestroy and its own destructor, and runs a hook from OnDestroy.
struct Dying : Component {
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onDestroy;
    Dying(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    ~Dying() override { log->push_back("~" + name); }
    void OnDestroy() override {
        log->push_back(name + ".OnDestroy");
        if (onDestroy) onDestroy();
    }
};

Routine Forever(bool* alive) {
    struct Flag {
        bool* b;
        ~Flag() { *b = false; }
    } flag{alive};
    *alive = true;
    for (;;) co_await NextFrame{};
}

struct Idle : Component {};

class DestroyOrderTest : public EngineTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        idleAlive_ = std::make_unique<bool[]>(GetParam());
        for (int i = 0; i < GetParam(); ++i) {
            idle_.push_back(GameObject::Create("idle")->AddComponent<Idle>());
            idle_.back()->StartRoutine(Forever(&idleAlive_[i]));
        }
    }
    void TearDown() override {
        for (int i = 0; i < GetParam(); ++i) {
            EXPECT_TRUE(Handle<Idle>(idle_[i]).IsValid());
            EXPECT_TRUE(idleAlive_[i]) << "a routine of an object that stays was ended";
        }
        EngineTest::TearDown();
    }
    // Objects of the case, without the idle ones.
    size_t Count() { return scene().ObjectCount() - GetParam(); }
    Dying* Make(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent)->AddComponent<Dying>(&log_, name);
    }
    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (GameObject* r : scene().Roots())
            if (r->name() != "idle") names.push_back(r->name());
        return names;
    }
    std::vector<Idle*> idle_;
    std::unique_ptr<bool[]> idleAlive_;
};

TEST_P(DestroyOrderTest, RunsKeepRequestOrderAndFreeEachRunInCreationOrder) {
    using L = std::vector<std::string>;
    Dying* r1 = Make("r1");
    Dying* r2 = Make("r2");
    Dying* keep = Make("keep");
    Dying* part = keep->gameObject()->AddComponent<Dying>(&log_, "part");
    Make("c1", r1->gameObject());  // created after r2, freed after it
    Dying* r3 = Make("r3");

    Destroy(r2->gameObject());
    Destroy(r1->gameObject());
    Destroy(r1->gameObject());               // twice
    Destroy(r1->gameObject()->GetChild(0));  // already going with its parent
    Destroy(static_cast<Object*>(part));     // a component between two runs
    Destroy(r3->gameObject());
    engine().Step();

    EXPECT_EQ(log_, (L{"r2.OnDestroy", "r1.OnDestroy", "c1.OnDestroy", "~r1", "~r2", "~c1",
                       "part.OnDestroy", "r3.OnDestroy", "~part", "~r3"}));
    EXPECT_EQ(RootNames(), (L{"keep"}));
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(keep->gameObject()->components().size(), 1u);
}

TEST_P(DestroyOrderTest, LaterRunsSeeEarlierRunsGone) {
    using L = std::vector<std::string>;
    Dying* first = Make("first");
    Dying* stays = Make("stays");
    Dying* spare = stays->gameObject()->AddComponent<Dying>(&log_, "spare");
    Dying* last = Make("last");
    bool firstRoutine = false, spareRoutine = false;
    first->StartRoutine(Forever(&firstRoutine));
    RoutineHandle spareHandle = spare->StartRoutine(Forever(&spareRoutine));
    Handle<GameObject> firstHandle = first->gameObject();

    // Requested from the last OnDestroy: applied in a run of its own after all the others.
    Dying* after = Make("after");
    L rootsSeen;
    size_t countSeen = 0;
    bool firstHandleSeen = true, firstRoutineSeen = true, spareRunningLater = true;
    last->onDestroy = [&] {
        rootsSeen = RootNames();
        countSeen = Count();
        firstHandleSeen = firstHandle.IsValid();
        firstRoutineSeen = firstRoutine;
        Destroy(after->gameObject());
    };
    after->onDestroy = [&] { spareRunningLater = spareHandle.IsRunning(); };

    Destroy(first->gameObject());
    Destroy(static_cast<Object*>(spare));
    Destroy(last->gameObject());
    engine().Step();

    EXPECT_EQ(rootsSeen, (L{"stays", "last", "after"}));
    EXPECT_EQ(countSeen, 3u);
    EXPECT_FALSE(firstHandleSeen) << "freed with its run";
    EXPECT_FALSE(firstRoutineSeen) << "its routine's frame went with it";
    EXPECT_FALSE(spareRunningLater) << "a destroyed component's routine ends by the next run";
    EXPECT_FALSE(spareRoutine);
    EXPECT_EQ(RootNames(), (L{"stays"}));
    EXPECT_EQ(Count(), 1u);
}

// Updates the frame after it was added, in creation order with the others.
struct Tick : Component {
    std::vector<std::string>* log;
    explicit Tick(std::vector<std::string>* l) : log(l) {}
    void Update() override { log->push_back(gameObject()->name()); }
};

TEST_P(DestroyOrderTest, ObjectsCreatedDuringDestructionKeepTheirPlace) {
    using L = std::vector<std::string>;
    Dying* doomed = Make("doomed");
    GameObject::Create("before")->AddComponent<Tick>(&log_);
    doomed->onDestroy = [&] {
        GameObject::Create("newRoot")->AddComponent<Tick>(&log_);
        // Under a dying parent: destroyed with it, in a later run of the same frame.
        GameObject::Create("orphan", doomed->gameObject())->AddComponent<Dying>(&log_, "orphan");
    };
    Dying* second = Make("second");
    Destroy(doomed->gameObject());
    Destroy(second->gameObject());
    engine().Step();

    EXPECT_EQ(RootNames(), (L{"before", "newRoot"}));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "~orphan"), 1);
    log_.clear();
    engine().Step();
    EXPECT_EQ(log_, (L{"before", "newRoot"}));
}

// A destroyed component must not stay in the update list: the objects made next take the
// freed blocks, and a stale entry would update one of them twice (or read freed memory).
TEST_P(DestroyOrderTest, DestroyedComponentsLeaveTheUpdateList) {
    using L = std::vector<std::string>;
    Dying* doomed = Make("doomed");
    doomed->gameObject()->AddComponent<Tick>(&log_);
    GameObject::Create("child", doomed->gameObject())->AddComponent<Tick>(&log_);
    // Added while its object dies: it goes too.
    doomed->onDestroy = [&] { doomed->gameObject()->AddComponent<Tick>(&log_); };
    engine().Step();
    Destroy(doomed->gameObject());
    engine().Step();
    log_.clear();
    for (int i = 0; i < 4; ++i)
        GameObject::Create("new" + std::to_string(i))->AddComponent<Tick>(&log_);
    engine().Step();
    EXPECT_EQ(log_, (L{"new0", "new1", "new2", "new3"}));
}

// Each OnDestroy asks for the next object: one run per object in a single frame.
TEST_P(DestroyOrderTest, ChainOfDestroysFromOnDestroyEndsInTheSameFrame) {
    constexpr int kCount = 50;
    std::vector<Dying*> chain;
    for (int i = 0; i < kCount; ++i) chain.push_back(Make("n" + std::to_string(i)));
    Make("stays");
    for (int i = 0; i + 1 < kCount; ++i) {
        GameObject* next = chain[i + 1]->gameObject();
        chain[i]->onDestroy = [next] { Destroy(next); };
    }
    Destroy(chain[0]->gameObject());
    engine().Step();
    ASSERT_EQ(log_.size(), 2u * kCount);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(log_[2 * i], "n" + std::to_string(i) + ".OnDestroy");
        EXPECT_EQ(log_[2 * i + 1], "~n" + std::to_string(i));
    }
    EXPECT_EQ(Count(), 1u);
}

TEST_P(DestroyOrderTest, SiblingsLeaveTheirParentInOrderOneRunOrManyAtATime) {
    using L = std::vector<std::string>;
    GameObject* level = GameObject::Create("level");
    std::vector<Dying*> kids;
    for (const char* name : {"c0", "k1", "c2", "k3", "c4", "k5", "k6"})
        kids.push_back(Make(name, level));
    auto names = [&] {
        L out;
        for (GameObject* c : level->children()) out.push_back(c->name());
        return out;
    };
    // c0 -> c2 -> c4 one run each; k5 and k6 together in the last run.
    L seenByC4;
    kids[0]->onDestroy = [&] { Destroy(kids[2]->gameObject()); };
    kids[2]->onDestroy = [&] { Destroy(kids[4]->gameObject()); };
    kids[4]->onDestroy = [&] {
        seenByC4 = names();
        Destroy(kids[5]->gameObject());
        Destroy(kids[6]->gameObject());
    };
    Destroy(kids[0]->gameObject());
    engine().Step();

    EXPECT_EQ(seenByC4, (L{"k1", "k3", "c4", "k5", "k6"}));
    EXPECT_EQ(names(), (L{"k1", "k3"}));
    EXPECT_EQ(kids[3]->gameObject()->GetSiblingIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DestroyOrderTest, ::testing::Values(0, 200),
                         [](const auto& tested) { return tested.param ? "AmongIdle" : "Bare"; });

}  // namespace
}  // namespace ff::testing
