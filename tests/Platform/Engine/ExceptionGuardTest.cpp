// An exception from game code is caught where the engine called it, logged as an Exception
// with the stack where it was thrown, and the frame goes on.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace ff::testing {

// Outside any unnamed namespace, so that the stack trace can name it.
class Thrower : public Component {
  public:
    explicit Thrower(std::string failIn) : failIn_(std::move(failIn)) {}

    // Throws the first time it is reached from `call`.
    [[gnu::noinline]] void FailIfAskedIn(const char* call) {
        if (failIn_ != call) return;
        // Cleared before the throw, since nothing after the throw would run. The next call from
        // the same place then passes, which is why each test expects a single exception.
        failIn_.clear();
        throw std::runtime_error(std::string("broke in ") + call);
    }
    int updates = 0;

  protected:
    void Awake() override { FailIfAskedIn("Awake"); }
    void OnEnable() override { FailIfAskedIn("OnEnable"); }
    void Start() override { FailIfAskedIn("Start"); }
    void Update() override {
        // Counted before the possible throw, so a frame whose Update fails is counted too.
        ++updates;
        FailIfAskedIn("Update");
    }
    void LateUpdate() override { FailIfAskedIn("LateUpdate"); }
    void FixedUpdate() override { FailIfAskedIn("FixedUpdate"); }
    void OnDisable() override { FailIfAskedIn("OnDisable"); }
    void OnDestroy() override { FailIfAskedIn("OnDestroy"); }

  private:
    std::string failIn_;
};

namespace {

struct Counter : Component {
    int updates = 0, lateUpdates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

// Waits one frame first, so that the throw happens when the engine resumes the routine and not
// inside the StartRoutine call of the test.
Routine FailNextFrame(Thrower* thrower) {
    co_await NextFrame{};
    thrower->FailIfAskedIn("routine");
}

struct LoggedException {
    std::string message, stack;
};

class ExceptionGuardTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Debug::SetStandardErrorEnabled(false);
        connection_ = Debug::SubscribeLogMessages(
            [this](const std::string& message, const std::string& stack, LogType type) {
                // Other log types are ignored, so ordinary messages do not disturb the counts.
                if (type == LogType::Exception) exceptions.push_back({message, stack});
            });
    }
    void TearDown() override {
        // The callback captures this fixture and fills its list, so it is disconnected before the
        // engine is torn down and standard error is switched back on.
        connection_.Disconnect();
        Debug::SetStandardErrorEnabled(true);
        EngineTest::TearDown();
    }
    std::vector<LoggedException> exceptions;

  private:
    Connection connection_;
};

struct CallSite {
    // Serves as the name passed to FailIfAskedIn, as the trace label and as the end of the
    // expected text "broke in ...".
    const char* call;
    // Makes the thrower's object reach the call (the thrower fails there once).
    std::function<void(GameObject* object, Thrower* thrower)> reach = {};
};

TEST_F(ExceptionGuardTest, AThrowAtEachCallSiteIsLoggedWithTheThrowersStackAndTheFrameGoesOn) {
    // Sites without a `reach` function are reached by the normal life cycle. The others need a
    // push, such as deactivating the object or posting a job.
    const CallSite sites[] = {
        {"Awake"},
        {"OnEnable"},
        {"Start"},
        {"Update"},
        {"LateUpdate"},
        {"FixedUpdate"},
        {"OnDisable", [](GameObject* o, Thrower*) { o->SetActive(false); }},
        {"OnDestroy", [](GameObject* o, Thrower*) { Destroy(o); }},
        {"routine", [](GameObject*, Thrower* t) { t->StartRoutine(FailNextFrame(t)); }},
        {"job",
         [](GameObject*, Thrower* t) { MainThread::Post([t] { t->FailIfAskedIn("job"); }); }},
    };
    for (const CallSite& site : sites) {
        SCOPED_TRACE(site.call);
        // Emptied before the component is added, so that a throw during AddComponent is counted
        // for this site.
        exceptions.clear();
        GameObject* object = GameObject::Create("Thrower");
        Thrower* thrower = object->AddComponent<Thrower>(site.call);
        Counter* bystander = GameObject::Create("Bystander")->AddComponent<Counter>();
        if (site.reach) site.reach(object, thrower);
        // More than one frame is needed: the routine throws only after its NextFrame wait, and the
        // bystander has to show that later frames run as well.
        engine().RunFrames(3);

        EXPECT_EQ(bystander->updates, 3);  // the frame went on, every frame
        EXPECT_EQ(bystander->lateUpdates, 3);
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_NE(exceptions[0].message.find(std::string("broke in ") + site.call),
                  std::string::npos)
            << exceptions[0].message;
        // Finding the throwing function proves that the stack was taken at the throw, not where
        // the exception was caught.
        EXPECT_NE(exceptions[0].stack.find("Thrower::FailIfAskedIn"), std::string::npos)
            << exceptions[0].stack;
        // Removes both objects, so the next site starts without components from this one.
        scene().ClearAll();
    }
}

TEST_F(ExceptionGuardTest, ALifeCycleExceptionNamesTheCallTheComponentAndItsObject) {
    GameObject::Create("Crate")->AddComponent<Thrower>("Start");
    engine().Step();
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].message, "Thrower.Start on 'Crate' threw: broke in Start");
}

TEST_F(ExceptionGuardTest, AComponentWhoseUpdateThrowsIsStillUpdatedNextFrame) {
    Thrower* thrower = GameObject::Create("Thrower")->AddComponent<Thrower>("Update");
    engine().RunFrames(4);
    EXPECT_EQ(thrower->updates, 4);
    EXPECT_EQ(exceptions.size(), 1u);
}

TEST_F(ExceptionGuardTest, AFailedRoutineEndsAsFailedAndItsOwnerGoesOn) {
    Thrower* thrower = GameObject::Create("Thrower")->AddComponent<Thrower>("routine");
    RoutineHandle routine = thrower->StartRoutine(FailNextFrame(thrower));
    engine().RunFrames(2);
    // The handle can still be asked for its state after the routine has ended, and tells a failure
    // apart from a normal finish.
    EXPECT_EQ(routine.State(), RoutineState::Failed);
    EXPECT_EQ(thrower->updates, 2);
}

}  // namespace
}  // namespace ff::testing
