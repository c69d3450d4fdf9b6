/*
 * Checks the animator at work on a small tree of objects: clip poses, events, triggers,
 * cross-fades, speed, and what happens on misuse. The fixture builds a fresh engine and figure for
 * each test, and MakeController supplies a shared three-state controller. Tests move time in two
 * ways: through engine frames of 1/60 s, which follow the game clock, or through Advance, which
 * takes an exact step and suits large or zero steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Animation/AnimationEventTarget.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Engine/Engine.h"

namespace ff {
namespace {

// Counts the clip events it receives by name.
class EventCounter : public Component, public AnimationEventTarget {
  public:
    // Handlers come in two forms: one without arguments, and one that takes the event and can read
    // its parameters.
    EventCounter() {
        RegisterAnimationEvent("Hit", [this] { ++hits; });
        RegisterAnimationEvent(
            "Say", [this](const AnimationEvent& e) { said.push_back(e.stringParameter); });
    }
    int hits = 0;
    std::vector<std::string> said;
};

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Scenes are static state shared by the whole test program, so objects left by an earlier
        // test are cleared before the engine and the figure are made.
        SceneManager::Reset();
        engine_ = std::make_unique<Engine>(EngineConfig{.seed = 1});
        root = GameObject::Create("Figure");
        arm = GameObject::Create("Arm", root);
        hand = GameObject::Create("Hand", arm);
        animator = root->AddComponent<Animator>();
        counter = root->AddComponent<EventCounter>();
    }
    void TearDown() override {
        // Teardown mirrors SetUp: the engine made after the scene reset is destroyed before the
        // next one.
        engine_.reset();
        SceneManager::Reset();
    }
    Engine& engine() { return *engine_; }

    // A package-like controller: "Idle" loops, "Jiggle" plays once on its trigger and
    // returns, "Open" is scrubbed by a speed parameter and raises "Hit" at 0.5 s.
    std::shared_ptr<AnimatorController> MakeController() {
        auto idle = std::make_shared<AnimationClip>("Idle", true);
        idle->SetLength(1.0f);
        auto jiggle = std::make_shared<AnimationClip>("Jiggle");
        // The empty path means the object that carries the animator, so this clip scales the root.
        // No length is set; it follows from the last key, 0.5 s.
        jiggle->AddScaleKey("", 0.0f, {1, 1, 1}).AddScaleKey("", 0.5f, {2, 2, 2});
        auto open = std::make_shared<AnimationClip>("Open");
        // The path leads from the animator's object through its children, so "Arm/Hand" is the
        // hand below the arm, and the arm itself stays put.
        open->AddPositionKey("Arm/Hand", 0.0f, {0, 0, 0})
            .AddPositionKey("Arm/Hand", 1.0f, {0, 4, 0});
        open->AddEvent(0.5f, "Hit");
        auto c = std::make_shared<AnimatorController>("Package");
        c->AddFloat("SpeedMultiplier", 1.0f);
        c->AddTrigger("Jiggle");
        c->AddBool("Opening");
        // "Idle" must be added first: no default state is named, and the tests rely on the
        // controller starting there.
        c->AddState("Idle", idle);
        c->AddState("Jiggle", jiggle);
        c->AddState("Open", open).SpeedParameter("SpeedMultiplier");
        c->AddTransition("Idle", "Jiggle").WhenTrigger("Jiggle");
        // Exit time counts in clip lengths, not seconds: 1.0 is the end of the 0.5 s clip.
        c->AddTransition("Jiggle", "Idle").ExitTime(1.0f);
        // This transition applies in every state, so tests that enter "Open" through Play leave
        // "Opening" false and others set it.
        c->AddAnyStateTransition("Open").When(ConditionMode::If, "Opening");
        return c;
    }

    GameObject *root, *arm, *hand;
    Animator* animator;
    EventCounter* counter;

  private:
    std::unique_ptr<Engine> engine_;
};

TEST_F(AnimatorTest, ClipMovesANamedBoneWithInterpolation) {
    animator->SetController(MakeController());
    animator->Play("Open");
    // The hand rises 4 units in 1 s, so after 0.25 s it is at 1.
    engine().RunFrames(15);  // 0.25 s
    EXPECT_NEAR(hand->transform().localPosition().y, 1.0f, 1e-3f);
    EXPECT_EQ(arm->transform().localPosition(), Vector3::Zero()) << "only the named bone moves";
    engine().RunFrames(120);
    EXPECT_NEAR(hand->transform().localPosition().y, 4.0f, 1e-4f) << "holds its last pose";
    // The pose stops at the last key, but the state's time runs on past 1, which exit times beyond
    // the clip's end depend on.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, EventCallsTheNamedOperationOncePerPassEvenWithLargeSteps) {
    animator->SetController(MakeController());
    animator->Play("Open");
    animator->Advance(0.2f);
    EXPECT_EQ(counter->hits, 0);
    animator->Advance(5.0f);  // far over the event and the end in one step
    EXPECT_EQ(counter->hits, 1);
    animator->Advance(5.0f);
    EXPECT_EQ(counter->hits, 1) << "a clip that does not loop passes its event once";

    // Played backwards over the event again: a second pass.
    animator->SetFloat("SpeedMultiplier", -1.0f);
    animator->Advance(10.0f);  // from 10.2 s back to 0.2 s
    EXPECT_EQ(counter->hits, 2);
    // Goes from 0.2 s to -0.3 s. The time is not stopped at 0, and the event at 0.5 is not passed
    // again.
    animator->Advance(0.5f);
    EXPECT_EQ(counter->hits, 2);
    EXPECT_LT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, EventParametersReachTheHandlerAndUnknownEventsAreLoggedOnce) {
    auto clip = std::make_shared<AnimationClip>("Talk", true);
    clip->SetLength(1.0f);
    clip->AddEvent(AnimationEvent{0.1f, "Say", "hello", 0, 0});
    clip->AddEvent(0.2f, "Nobody");
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Talk", clip);
    animator->SetController(c);

    std::vector<std::string> warnings;
    Connection logs =
        Debug::SubscribeLogMessages([&](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Warning) warnings.push_back(m);
        });
    Debug::SetStandardErrorEnabled(false);
    // One step over three loops passes "Say" at 0.1, 1.1 and 2.1 s, so it arrives three times.
    // "Nobody" is passed as often but has no handler, and must give a single warning.
    animator->Advance(3.0f);
    Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(counter->said, (std::vector<std::string>{"hello", "hello", "hello"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Nobody"), std::string::npos);
}

TEST_F(AnimatorTest, TriggerStartsAStateOnceAndExitTimeReturns) {
    animator->SetController(MakeController());
    engine().Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
    animator->SetTrigger("Jiggle");
    engine().Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Jiggle"));
    // 0.25 s is half of the 0.5 s clip, so the scale is halfway from 1 to 2. A frame changes it by
    // about 0.033, and the tolerance leaves room for one.
    engine().RunFrames(15);
    EXPECT_NEAR(root->transform().localScale().x, 1.5f, 0.05f);
    // 35 frames in all are about 0.58 s, past the exit at 0.5 s.
    engine().RunFrames(20);  // past the end of the jiggle clip
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"))
        << "the trigger was used up, so it does not jiggle again";
}

TEST_F(AnimatorTest, SpeedParameterScrubsAndFrozenGameClockStopsIt) {
    animator->SetController(MakeController());
    animator->SetBool("Opening", true);
    engine().Step();
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Open"));
    animator->SetFloat("SpeedMultiplier", 0.5f);
    // 60 frames at speed 0.5 give 0.5 s of a 1 s clip. The frame that entered the state must not
    // add to this: at speed 1 it would bring 0.017, more than the tolerance.
    engine().RunFrames(60);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.01f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().speed, 0.5f, 1e-6f);

    // Frames still run, but with a time scale of 0 they bring no game time. The scale is static,
    // so it is set back right after the frames.
    Time::SetTimeScale(0);
    engine().RunFrames(60);
    Time::SetTimeScale(1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.01f);

    // The animator's own speed works on top of the state's speed parameter, which is still 0.5
    // here; 0 stops play whatever the parameter says.
    animator->SetSpeed(0);  // a package in the shop stands still
    engine().RunFrames(60);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.01f);
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoseOverItsDuration) {
    auto up = std::make_shared<AnimationClip>("Up");
    // A clip with a single key is a still pose, so all movement seen during the fade comes from
    // the blend.
    up->AddPositionKey("Arm", 0.0f, {0, 2, 0});
    auto side = std::make_shared<AnimationClip>("Side");
    side->AddPositionKey("Arm", 0.0f, {2, 0, 0});
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Side");
    c->AddState("Up", up);
    c->AddState("Side", side);
    c->AddTransition("Up", "Side").When(ConditionMode::If, "Side").Duration(0.5f);
    animator->SetController(c);
    animator->Advance(0.1f);
    animator->SetBool("Side", true);
    // A step of zero still evaluates the transitions, so the fade starts with none of its duration
    // used up.
    animator->Advance(0.0f);  // starts the fade
    ASSERT_TRUE(animator->IsInTransition());
    // Half of the 0.5 s fade gives both poses equal weight: (0, 2, 0) and (2, 0, 0) mix to (1, 1,
    // 0). The second half ends the fade exactly on its duration.
    animator->Advance(0.25f);
    Vector3 p = arm->transform().localPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    animator->Advance(0.25f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Side"));
    EXPECT_EQ(arm->transform().localPosition(), (Vector3{2, 0, 0}));
}

TEST_F(AnimatorTest, MisuseIsLoggedAndChangesNothing) {
    std::vector<std::string> messages;
    Connection logs = Debug::SubscribeLogMessages(
        [&](const std::string& m, const std::string&, LogType) { messages.push_back(m); });
    Debug::SetStandardErrorEnabled(false);
    auto c = MakeController();
    // AddTransition must return something to chain on even when the target state does not exist.
    c->AddTransition("Idle", "Nowhere").WhenTrigger("Jiggle");
    c->AddTransition("Idle", "Open");  // no condition: would fire every frame
    animator->SetController(c);
    EXPECT_EQ(messages.size(), 2u);

    animator->SetFloat("Missing", 1.0f);
    animator->SetInteger("SpeedMultiplier", 3);  // wrong type
    animator->Play("Missing");
    Debug::SetStandardErrorEnabled(true);
    // Two messages for the bad transitions and one for each of the three calls above.
    EXPECT_EQ(messages.size(), 5u);
    EXPECT_FLOAT_EQ(animator->GetFloat("SpeedMultiplier"), 1.0f);
    // Had the transition without a condition been kept, these frames would have led from "Idle" to
    // "Open".
    engine().RunFrames(10);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

TEST_F(AnimatorTest, HandlerMayReplaceTheControllerWhileEventsAreDispatched) {
    // The handler drops the only other reference to the clip whose events are being sent.
    auto clip = std::make_shared<AnimationClip>("Once");
    clip->AddEvent(0.1f, "Swap").AddEvent(0.1f, "Hit");
    auto c = std::make_shared<AnimatorController>();
    // Moving the clip and then the controller leaves the test with no reference of its own.
    // Otherwise the test would keep the clip alive and could not show whether the animator does so
    // during dispatch.
    c->AddState("Once", std::move(clip));
    animator->SetController(std::move(c));
    counter->RegisterAnimationEvent("Swap", [this] { animator->SetController(MakeController()); });
    // Passes both events in one step. "Swap" was added first and replaces the controller, after
    // which "Hit" of the old clip must still be delivered.
    animator->Advance(0.2f);
    EXPECT_EQ(counter->hits, 1) << "the events of the step still arrive";
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

}  // namespace
}  // namespace ff
