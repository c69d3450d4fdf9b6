/*
 * Steps the engine a frame at a time and reads a shared log to check which component callbacks run
 * and in what order. A test puts a Recorder or a small local component on a game object, calls
 * Step or RunFrames and compares log_ with the calls it expects. The log keeps growing, so a test
 * clears it before the part it wants to look at. Awake, OnEnable and OnDisable can land in it
 * straight from the call that causes them, while Start, the updates and destruction wait for a
 * frame.
 */
#include <algorithm>

#include "EngineFixture.h"

namespace ff::testing {
namespace {

using Calls = std::vector<std::string>;

// Keeps only the calls of one kind, to read the order of a pass.
Calls Only(const Calls& log, const std::string& suffix) {
    // The dot in ".Update" matters to callers: "a.LateUpdate" and "a.FixedUpdate" end in "Update"
    // but not in ".Update", so they are left out.
    Calls out;
    for (auto& entry : log)
        if (entry.ends_with(suffix)) out.push_back(entry);
    return out;
}

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, CallsComeInOrderAcrossFrames) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(&log_, "a");
    EXPECT_EQ(log_, (Calls{"a.Awake", "a.OnEnable"}));
    log_.clear();
    engine().Step();
    // Only the first and last entries and the Update calls are pinned down, which leaves room for
    // a FixedUpdate that may or may not fall due in this frame.
    EXPECT_EQ(log_.front(), "a.Start");
    EXPECT_EQ(Only(log_, ".Update"), (Calls{"a.Update"}));
    EXPECT_EQ(log_.back(), "a.LateUpdate");
    log_.clear();
    Destroy(go);
    EXPECT_TRUE(log_.empty()) << "destroy waits for the end of the frame";
    engine().Step();
    EXPECT_EQ(log_.back(), "a.OnDestroy");
    EXPECT_EQ(log_[log_.size() - 2], "a.OnDisable");
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrderAndNewComponentsWaitForTheNextFrame) {
    struct Spawner : Component {
        Calls* log;
        explicit Spawner(Calls* l) : log(l) {}
        void Update() override {
            // Adds a component while the engine is walking the updates; the flag keeps it to one.
            if (!spawned) gameObject()->AddComponent<Recorder>(log, "late");
            spawned = true;
        }
        bool spawned = false;
    };
    GameObject::Create("1")->AddComponent<Recorder>(&log_, "one");
    // The spawner sits between the two recorders so that the list grows mid-pass. It logs nothing
    // itself, hence its absence from the expected calls.
    GameObject::Create("2")->AddComponent<Spawner>(&log_);
    GameObject::Create("3")->AddComponent<Recorder>(&log_, "three");
    engine().Step();
    EXPECT_EQ(Only(log_, ".Update"), (Calls{"one.Update", "three.Update"}));
    log_.clear();
    engine().Step();
    // "late" comes after "three" although its object is older: the order follows the creation of
    // components, not of objects.
    EXPECT_EQ(Only(log_, ".Update"), (Calls{"one.Update", "three.Update", "late.Update"}));
}

TEST_F(LifecycleTest, ActivationInHierarchyWakesAndDisablesChildren) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C", parent);
    child->AddComponent<Recorder>(&log_, "c");
    EXPECT_TRUE(log_.empty()) << "no Awake while the parent is inactive";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    engine().Step();
    EXPECT_TRUE(log_.empty()) << "an inactive object is not started or updated";

    parent->SetActive(true);
    EXPECT_EQ(log_, (Calls{"c.Awake", "c.OnEnable"}));
    log_.clear();
    parent->SetActive(false);
    EXPECT_EQ(log_, (Calls{"c.OnDisable"}));
    log_.clear();
    parent->SetActive(true);
    EXPECT_EQ(log_, (Calls{"c.OnEnable"})) << "Awake runs once";
}

TEST_F(LifecycleTest, DisabledComponentIsNotUpdatedButStaysAwake) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>(&log_, "a");
    // Disabled before its first frame, so Start is still owed; it comes after the OnEnable of the
    // later SetEnabled(true).
    r->SetEnabled(false);
    log_.clear();
    engine().Step();
    EXPECT_TRUE(log_.empty());
    r->SetEnabled(true);
    engine().Step();
    EXPECT_EQ(log_.front(), "a.OnEnable");
    EXPECT_EQ(log_[1], "a.Start");
}

TEST_F(LifecycleTest, FixedUpdateFollowsGameTimeAndStopsWithTimeScaleZero) {
    GameObject::Create("A")->AddComponent<Recorder>(&log_, "a");
    engine().RunFrames(60);  // one second of 1/60 s frames = 50 steps of 1/50 s
    EXPECT_EQ(Only(log_, "FixedUpdate").size(), 50u);
    log_.clear();
    Time::SetTimeScale(0);
    engine().RunFrames(30);
    EXPECT_TRUE(Only(log_, "FixedUpdate").empty());
    EXPECT_EQ(Only(log_, ".Update").size(), 30u) << "Update still runs while the clock stands";
}

TEST_F(LifecycleTest, FrameStagesRunInTheDocumentedOrder) {
    struct Probe : Component {
        Calls* log;
        explicit Probe(Calls* l) : log(l) {}
        void Update() override { log->push_back("Update"); }
        void LateUpdate() override { log->push_back("LateUpdate"); }
        void FixedUpdate() override { log->push_back("FixedUpdate"); }
    };
    auto* probe = GameObject::Create("A")->AddComponent<Probe>(&log_);
    // The connections keep the systems registered, so they must outlive the first Step.
    std::vector<Connection> systems;
    for (auto [stage, name] :
         {std::pair{FrameStage::SampleInput, "Input"},
          std::pair{FrameStage::AdvanceTweens, "Tweens"},
          std::pair{FrameStage::FixedStep, "Physics"}, std::pair{FrameStage::Render, "Render"}})
        systems.push_back(
            engine().AddSystem(stage, [this, name = std::string(name)] { log_.push_back(name); }));
    // The log goes in as a parameter because a coroutine copies its parameters into its own frame;
    // a capture would die with this temporary lambda.
    probe->StartRoutine([](Calls* log) -> Routine {
        co_await NextFrame{};
        log->push_back("Routine");
        co_await WaitForEndOfFrame{};
        log->push_back("EndOfFrame");
    }(&log_));
    MainThread::Post([this] { log_.push_back("Queue"); });
    engine().Step(1.0f / 50.0f);  // exactly one physics step
    EXPECT_EQ(log_, (Calls{"Input", "Update", "Routine", "Tweens", "FixedUpdate", "Physics",
                           "LateUpdate", "EndOfFrame", "Queue", "Render"}));
    systems.clear();
    log_.clear();
    // The routine has ended and the posted job has run, so with the systems gone only the three
    // component callbacks are left.
    engine().Step(1.0f / 50.0f);
    EXPECT_EQ(log_, (Calls{"Update", "FixedUpdate", "LateUpdate"})) << "dropped systems stop";
}

}  // namespace
}  // namespace ff::testing
