/*
 * Checks how single tweens behave over time: easing, delays, loops, callbacks, time scale,
 * handles, waiting routines and callbacks that throw. A test starts tweens on objects in the
 * fixture's fresh engine, steps whole frames, and then reads back what the tweens wrote. Nothing
 * moves between steps, so the frame counts are the timings: at 0.125 s a frame, a tween of 1 s
 * takes eight. Values part-way are mostly compared with float tolerance, while end values are
 * often compared exactly, because a tween must land on its target and not merely near it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "TweenFixture.h"

namespace ff::testing {

// Outside the unnamed namespace, so that the stack trace can name it.
[[gnu::noinline]] void FailInTweenCallback(const char* which) {
    // Being kept out of line gives this function a stack frame of its own, which the test of
    // throwing callbacks looks for by name in each logged stack.
    throw std::runtime_error(which);
}

namespace {

TEST_F(TweenTest, MoveUsesOutQuadByDefaultAndEndsExactly) {
    GameObject* o = Make();
    TweenHandle h = Tween::Move(o->transform(), {4, 0, 0}, 1.0f);
    Frames(4);                                           // 0.5 s
    EXPECT_FLOAT_EQ(o->transform().position().x, 3.0f);  // 4 * (1 - 0.5^2)
    EXPECT_TRUE(h.IsValid());
    Frames(4);
    // The handle goes stale in the same frame that writes the end value, so no extra step is
    // needed before checking it.
    EXPECT_EQ(o->transform().position(), (Vector3{4, 0, 0}));
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(Tween::ActiveTweenCount(), 0);
}

// The object is moved to 2 during the delay, so a quarter of the way to 10 is 2 + 8 * 0.25 = 4. A
// start value read at creation would give 2.5 instead.
TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    GameObject* o = Make();
    Tween::LocalMove(o->transform(), {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(o->transform().localPosition().x, 0.0f);  // untouched during the delay
    o->transform().SetLocalPosition({2, 0, 0});         // moved by someone else meanwhile
    Frames(4);                                          // 0.25 s into the tween
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 4.0f);
}

// A delay set on a running tween moves its clock back by the delay: the value stays as it
// is while the clock is below zero, then plays from the start again.
TEST_F(TweenTest, DelaySetWhileRunningMovesTheClockBack) {
    auto* g = Make()->AddComponent<Gauge>();
    TweenHandle h = Tween::Float(g, &g->value, 8, 1.0f).SetEase(Ease::Linear);
    Frames(2);  // 0.25 s
    EXPECT_FLOAT_EQ(g->value, 2.0f);
    h.SetDelay(0.5f);  // the clock goes to -0.25 s
    Frames(1);
    EXPECT_FLOAT_EQ(g->value, 2.0f);
    // The clock has gone from -0.25 through -0.125 to exactly 0, where the value is the start
    // value again. That is still the 0 read at first, not the 2 the field held meanwhile; three
    // more frames then give 8 * 0.375 = 3.
    Frames(1);
    EXPECT_FLOAT_EQ(g->value, 0.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(g->value, 3.0f);
}

// The callback copies the pointer t, and the second tween is made while the first is ending. It
// does not step in that frame, so the scale rests at exactly 2 before it heads for 1.
TEST_F(TweenTest, ChainedTweensContinueFromWhereTheLastEnded) {
    GameObject* o = Make();
    Transform* t = &o->transform();
    Tween::Scale(*t, 2.0f, 0.25f).OnComplete([t] {
        Tween::Scale(*t, 1.0f, 0.25f).SetEase(Ease::Linear);
    });
    Frames(2);
    EXPECT_EQ(t->localScale(), Vector3::One() * 2.0f);
    Frames(1);  // the new tween starts from 2 in the frame after it was made
    EXPECT_FLOAT_EQ(t->localScale().x, 1.5f);
}

// One row of the loop table: a linear tween from 0 to 8 with legs of 1 s, looked at once. The name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at;  // seconds
    float expected;
    bool running;
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, ValueAndStateOverTime) {
    const LoopCase& c = GetParam();
    Gauge* g = Make()->AddComponent<Gauge>();
    TweenHandle h =
        Tween::Float(g, &g->value, 8.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    // The cast drops any fraction, so a row's time should be a multiple of kStep: 1.25 s is 10
    // frames.
    Frames(static_cast<int>(c.at / kStep));
    EXPECT_FLOAT_EQ(g->value, c.expected);
    EXPECT_EQ(h.IsValid(), c.running);
}

// Whole seconds count finished legs and the rest is the place in the current one. At 41.25 s an
// endless yoyo has done 41 legs, an odd number, so it is on its way back: 8 - 8 * 0.25 = 6. The
// row read at 3.5 s looks half a second after the end, to show that the final value stays.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{"RestartSecondLoop", 3, LoopType::Restart, 1.25f, 2.0f, true},
                      LoopCase{"RestartEndsAtEnd", 3, LoopType::Restart, 3.0f, 8.0f, false},
                      LoopCase{"YoyoComesBack", 2, LoopType::Yoyo, 1.25f, 6.0f, true},
                      LoopCase{"YoyoEvenEndsAtStart", 2, LoopType::Yoyo, 2.0f, 0.0f, false},
                      LoopCase{"YoyoOddEndsAtEnd", 3, LoopType::Yoyo, 3.5f, 8.0f, false},
                      LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, 41.25f, 6.0f, true},
                      LoopCase{"EndlessRestart", -1, LoopType::Restart, 40.5f, 4.0f, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The tween lasts two frames, and the default ease gives 1 - 0.5^2 = 0.75 at the first. The
// complete callback reads h by reference, since the handle is assigned only after the whole chain
// has run, and must find it already invalid. The two spare frames would expose a callback that ran
// again.
TEST_F(TweenTest, UpdateRunsEveryStepAndCompleteOnceAfterTheLastUpdate) {
    Gauge* g = Make()->AddComponent<Gauge>();
    TweenHandle h;
    h = Tween::Float(g, &g->value, 1.0f, 0.25f)
            .OnUpdate([this, g] { log_.push_back("update " + std::to_string(g->value)); })
            .OnComplete(
                [this, &h] { log_.push_back(h.IsValid() ? "complete, valid" : "complete"); });
    Frames(4);
    EXPECT_EQ(log_, (std::vector<std::string>{"update 0.750000", "update 1.000000", "complete"}));
}

TEST_F(TweenTest, LoopingTweenCompletesOnlyAfterItsLastLoop) {
    Gauge* g = Make()->AddComponent<Gauge>();
    int completes = 0;
    Tween::Float(g, &g->value, 1.0f, 0.25f).SetLoops(3).OnComplete([&] { ++completes; });
    // Three loops of two frames each end on frame six, so after five the callback must not have
    // run.
    Frames(5);
    EXPECT_EQ(completes, 0);
    Frames(1);
    EXPECT_EQ(completes, 1);
    Frames(4);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ZeroDurationEndsInItsFirstFrame) {
    GameObject* o = Make();
    bool done = false;
    Tween::Move(o->transform(), {1, 2, 3}, 0.0f).OnComplete([&] { done = true; });
    Frames(1);
    EXPECT_EQ(o->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(done);
}

// The first frame brings all three values to 0.25. With game time stopped, two more frames take
// only the unscaled ones to 0.75. The inner tween of the sequence is not set to unscaled time
// itself: it follows the setting of its sequence.
TEST_F(TweenTest, TimeScaleZeroStopsGameTimeTweensButNotUnscaledOnes) {
    Gauge* g = Make()->AddComponent<Gauge>();
    float real = 0, inSequence = 0;
    Tween::Float(g, &g->value, 1.0f, 0.5f).SetEase(Ease::Linear);
    Tween::Float(g, &real, 1.0f, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    Tween::NewSequence()
        .Append(Tween::Float(g, &inSequence, 1.0f, 0.5f).SetEase(Ease::Linear))
        .SetUpdate(true);
    Frames(1);
    Time::SetTimeScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(g->value, 0.25f);
    EXPECT_FLOAT_EQ(real, 0.75f);
    EXPECT_FLOAT_EQ(inSequence, 0.75f);
    Time::SetTimeScale(1);
    // Three frames of 0.25 each finish the tween that stood still, which shows it kept its place
    // while time was stopped.
    Frames(3);
    EXPECT_FLOAT_EQ(g->value, 1.0f);
}

// The fixture has already installed the stage once. If both installs advanced the tweens, one
// frame would give 0.5 instead of 0.25.
TEST_F(TweenTest, InstallingTwiceStillAdvancesOncePerFrame) {
    Connection second = Tween::Install(engine());
    Gauge* g = Make()->AddComponent<Gauge>();
    Tween::Float(g, &g->value, 1.0f, 0.5f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_FLOAT_EQ(g->value, 0.25f);
}

TEST_F(TweenTest, RotateTakesTheShortWayAndEndsOnTheTarget) {
    GameObject* o = Make();
    Quaternion goal = Quaternion::Euler(0, 90, 0);
    Tween::Rotate(o->transform(), goal, 0.5f).SetEase(Ease::Linear);
    Frames(2);
    // Rotations are compared by the angle between them, not by component, because a quaternion and
    // its negative are the same rotation.
    EXPECT_NEAR(Quaternion::Angle(o->transform().rotation(), Quaternion::Euler(0, 45, 0)), 0, 0.1f);
    Frames(2);
    EXPECT_NEAR(Quaternion::Angle(o->transform().rotation(), goal), 0, 0.01f);
    Tween::RotateEuler(o->transform(), {0, 0, 30}, 0.25f);
    Frames(2);
    EXPECT_NEAR(Quaternion::Angle(o->transform().rotation(), Quaternion::Euler(0, 0, 30)), 0,
                0.01f);
}

TEST_F(TweenTest, MoveIsInWorldSpaceAndLocalMoveInTheParentsSpace) {
    GameObject* parent = Make("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    GameObject* a = GameObject::Create("A", parent);
    GameObject* b = GameObject::Create("B", parent);
    Tween::Move(a->transform(), {0, 0, 0}, 0.25f);
    Tween::LocalMove(b->transform(), {0, 1, 0}, 0.25f);
    Frames(2);
    // To stand at the world origin under a parent at x = 10, the child needs a local x of -10. The
    // other child keeps its local x of 0 and so ends at world x = 10.
    EXPECT_EQ(a->transform().localPosition(), (Vector3{-10, 0, 0}));
    EXPECT_EQ(b->transform().position(), (Vector3{10, 1, 0}));
}

TEST_F(TweenTest, JumpArcsToItsPowerAndLandsOnTheTarget) {
    GameObject* o = Make();
    Tween::Jump(o->transform(), {4, 0, 0}, 0.5f, 2, 1.0f).SetEase(Ease::Linear);
    float highest = 0;
    for (int i = 0; i < 32; ++i) {
        // Two hops in 32 steps make 16 steps a hop, so a step falls exactly on each top and
        // landing: i == 7 is the eighth step, at 0.25 s.
        engine().Step(1.0f / 32);
        highest = std::max(highest, o->transform().position().y);
        if (i == 7) {
            EXPECT_NEAR(o->transform().position().y, 0.5f, 1e-4f);  // top of hop 1
        }
        if (i == 15) {
            EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-4f);  // first landing
        }
    }
    EXPECT_NEAR(highest, 0.5f, 1e-4f);
    EXPECT_EQ(o->transform().position(), (Vector3{4, 0, 0}));
}

TEST_F(TweenTest, ShakesStayWithinStrengthAndReturnToRest) {
    GameObject* o = Make();
    // A rest pose away from zero tells a return to rest apart from a reset to the origin.
    o->transform().SetLocalPosition({1, 1, 1});
    o->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
    Tween::ShakePosition(o->transform(), 0.5f, {.strength = {1, 1, 0}, .vibrato = 3});
    Tween::ShakeRotation(o->transform(), 0.5f,
                         {.strength = {0, 0, 20}, .vibrato = 3, .randomness = 6});
    float furthest = 0;
    for (int i = 0; i < 32; ++i) {
        // The 32 steps of 1/64 s add up to the 0.5 s of the shakes, so the limits are checked up
        // to and including the last frame, and the pose after the loop is the final one.
        engine().Step(1.0f / 64);
        Vector3 offset = o->transform().localPosition() - Vector3{1, 1, 1};
        furthest = std::max(furthest, offset.Length());
        EXPECT_EQ(offset.z, 0.0f);  // no strength on z
        EXPECT_LE(std::fabs(offset.x), 1.0f + 1e-5f);
    }
    EXPECT_GT(furthest, 0.2f);  // it did shake
    EXPECT_EQ(o->transform().localPosition(), (Vector3{1, 1, 1}));
    EXPECT_NEAR(Quaternion::Angle(o->transform().localRotation(), Quaternion::Euler(0, 30, 0)), 0,
                0.01f);
}

TEST_F(TweenTest, IntCounterSetsRoundedWholeNumbersAndEndsOnTarget) {
    Gauge* g = Make()->AddComponent<Gauge>();
    std::vector<int> seen;
    Tween::Int(
        g, [g] { return g->count; },
        [g, &seen](int v) {
            g->count = v;
            seen.push_back(v);
        },
        10, 0.5f)
        .SetEase(Ease::Linear);
    Frames(4);
    // The unrounded values are 2.5, 5, 7.5 and 10. Rounding halves to even would give 2 for the
    // first, and truncating would give 2 and 7.
    EXPECT_EQ(seen, (std::vector<int>{3, 5, 8, 10}));  // 2.5 rounds away from zero
}

// Stand-ins with the accessor names of the render camera and the UI rect transform.
class FakeCamera : public Component {
  public:
    float fieldOfView() const { return fov_; }
    void SetFieldOfView(float v) { fov_ = v; }

  private:
    // The tween reads this as its start value, so halfway to 40 is 50.
    float fov_ = 60;
};
class FakeRect : public Component {
  public:
    Vector2 anchoredPosition() const { return pos_; }
    void SetAnchoredPosition(Vector2 p) { pos_ = p; }

  private:
    Vector2 pos_{};
};

TEST_F(TweenTest, FieldOfViewAndAnchorPosThroughTheirAccessors) {
    GameObject* o = Make();
    auto* camera = o->AddComponent<FakeCamera>();
    auto* rect = o->AddComponent<FakeRect>();
    Tween::FieldOfView(*camera, 40.0f, 0.25f).SetEase(Ease::Linear);
    Tween::AnchorPos(*rect, {100, -50}, 0.25f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50.0f);
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{50, -25}));
    Frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40.0f);
    // Killing the camera's tweens does not touch the object's transform tweens and back.
    Tween::FieldOfView(*camera, 70.0f, 1.0f);
    Tween::Move(o->transform(), {1, 0, 0}, 1.0f);
    // The count is 1 because the earlier field-of-view tween has ended, and because a component
    // and its object's transform are separate targets.
    EXPECT_EQ(Tween::Kill(camera), 1);
    EXPECT_TRUE(Tween::IsTweening(o->transform()));
}

TEST_F(TweenTest, BadArgumentsAreRefusedWithSafeDefaults) {
    Gauge* g = Make()->AddComponent<Gauge>();
    // A null field or an empty getter leaves nothing to animate, so the call returns an invalid
    // handle.
    EXPECT_FALSE(Tween::Float(g, nullptr, 1.0f, 1.0f).IsValid());
    EXPECT_FALSE(Tween::Float(
                     g, TweenGetter<float>{}, [](float) {}, 1.0f, 1.0f)
                     .IsValid());
    // A negative duration is an instant tween, zero loops mean one.
    TweenHandle h = Tween::Float(g, &g->value, 3.0f, -1.0f).SetLoops(0);
    Frames(1);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(g->value, 3.0f);
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
    Gauge* g = Make()->AddComponent<Gauge>();
    TweenHandle old = Tween::Float(g, &g->value, 1.0f, 0.125f);
    Frames(1);
    ASSERT_FALSE(old.IsValid());
    TweenHandle fresh = Tween::Float(g, &g->value, 5.0f, 0.25f).SetEase(Ease::Linear);
    // Without the reused slot the calls below would prove nothing, so this is an assertion that
    // stops the test.
    ASSERT_EQ(old.index(), fresh.index());  // same slot, new generation
    // Calls on a stale handle do nothing but can still be chained. Had the ease reached the new
    // tween, the value after one frame would be 1 + 4 * 0.25 = 2, and a delay or kill would have
    // left it at 1, not the linear 3.
    old.SetEase(Ease::InQuad).SetDelay(10).Kill();
    EXPECT_TRUE(fresh.IsValid());
    Frames(1);
    EXPECT_FLOAT_EQ(g->value, 3.0f);
}

TEST_F(TweenTest, RoutineWaitsForTheEndOfATween) {
    class Waiter : public Component {
      public:
        bool done = false;
        Routine Run(TweenHandle h) {
            co_await h.WaitForEnd();
            done = true;
        }
    };
    GameObject* o = Make();
    auto* waiter = o->AddComponent<Waiter>();
    waiter->StartRoutine(waiter->Run(Tween::Move(o->transform(), {1, 0, 0}, 0.25f)));
    // The move ends in the second of these frames, but the routine had its turn earlier in that
    // frame, while the tween was still running.
    Frames(2);
    EXPECT_FALSE(waiter->done);
    Frames(1);  // routines run before tweens in a frame: the wait ends one frame later
    EXPECT_TRUE(waiter->done);
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedWithItsStackAndEveryTweenGoesOn) {
    Debug::SetStandardErrorEnabled(false);
    std::vector<std::string> messages, stacks;
    // The connection is held in a local so that the listener stays subscribed while the frames
    // run. Only exceptions are collected; other log messages would upset the count.
    Connection listening = Debug::SubscribeLogMessages(
        [&](const std::string& message, const std::string& stack, LogType type) {
            if (type != LogType::Exception) return;
            messages.push_back(message);
            stacks.push_back(stack);
        });
    GameObject* o = Make();
    int updates = 0;
    bool otherCompleted = false, sequenceCompleted = false;
    Tween::Move(o->transform(), {1, 0, 0}, 0.25f)
        .OnUpdate([&] {
            // Only the first update throws, so the second shows that a callback that has thrown is
            // still called in later frames.
            if (++updates == 1) FailInTweenCallback("on update");
        })
        .OnComplete([] { FailInTweenCallback("on complete"); });
    Tween::Scale(o->transform(), 2.0f, 0.25f).OnComplete([&] { otherCompleted = true; });
    Tween::NewSequence()
        .AppendInterval(0.125f)
        .AppendCallback([] { FailInTweenCallback("in a sequence"); })
        .AppendInterval(0.125f)
        .OnComplete([&] { sequenceCompleted = true; });
    Frames(3);
    // Error output is switched back on before the checks, as a failed ASSERT leaves the test at
    // once and would skip it.
    Debug::SetStandardErrorEnabled(true);

    EXPECT_EQ(o->transform().localPosition().x, 1.0f);  // the throwing tween still ran to its end
    EXPECT_GE(updates, 2);
    EXPECT_TRUE(otherCompleted);
    EXPECT_TRUE(sequenceCompleted);
    // One message each for the first update, the move's completion and the callback in the
    // sequence.
    ASSERT_EQ(messages.size(), 3u);
    for (const std::string& stack : stacks)
        EXPECT_NE(stack.find("ff::testing::FailInTweenCallback"), std::string::npos) << stack;
}

}  // namespace
}  // namespace ff::testing
