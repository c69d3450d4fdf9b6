// Control by target, and what happens when a target goes away.

#include <gtest/gtest.h>

#include <functional>

#include "TweenFixture.h"

namespace ff::testing {
namespace {

// Object A has two tweens and B has one, so the count that Kill returns also shows that B was left
// out.
TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetAndAtOnce) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    bool completed = false;
    Tween::Move(a->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    Tween::Scale(a->transform(), 2.0f, 1.0f);
    TweenHandle other = Tween::Move(b->transform(), {1, 0, 0}, 1.0f);
    Frames(1);
    Vector3 stoppedAt = a->transform().position();
    EXPECT_EQ(Tween::Kill(a->transform()), 2);
    EXPECT_FALSE(Tween::IsTweening(a));  // a transform's target is its object
    // Eleven frames in all are 1.375 s: B's tween of 1 s has run out by then, and A's would have
    // too had they lived.
    Frames(10);
    EXPECT_EQ(a->transform().position(), stoppedAt);
    EXPECT_FALSE(completed);
    EXPECT_EQ(b->transform().position(), (Vector3{1, 0, 0}));
    EXPECT_FALSE(other.IsValid());
}

TEST_F(TweenTest, CompleteByTargetJumpsToTheEndAndFiresComplete) {
    GameObject* o = Make();
    std::vector<std::string> order;
    Tween::Move(o->transform(), {3, 0, 0}, 1.0f).SetDelay(5).OnComplete([&] {
        order.push_back("move");
    });
    Tween::Scale(o->transform(), 0.5f, 1.0f).OnComplete([&] { order.push_back("scale"); });
    // Both callbacks fire inside this call, without a frame being stepped, in the order in which
    // the tweens were made.
    EXPECT_EQ(Tween::Complete(o), 2);
    EXPECT_EQ(o->transform().position(), (Vector3{3, 0, 0}));  // also while still in its delay
    EXPECT_EQ(o->transform().localScale(), Vector3::One() * 0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "scale"}));
    EXPECT_EQ(Tween::ActiveTweenCount(), 0);
}

// Where an endless tween rests depends on its loop type: yoyo goes back to its start value,
// restart goes to its end value.
TEST_F(TweenTest, CompletingAnEndlessPulseLeavesItAtRest) {
    struct Case {
        LoopType type;
        float expected;
    } cases[] = {{LoopType::Yoyo, 1.0f}, {LoopType::Restart, 1.1f}};
    for (const Case& c : cases) {
        GameObject* button = Make();
        TweenHandle pulse = Tween::Scale(button->transform(), 1.1f, 0.5f).SetLoops(-1, c.type);
        // 0.875 s with legs of 0.5 s. For yoyo this is the way back, for restart the second run
        // upwards.
        Frames(7);  // part-way through the second leg
        pulse.Complete();
        EXPECT_FALSE(pulse.IsValid());
        EXPECT_FLOAT_EQ(button->transform().localScale().x, c.expected);
    }
}

TEST_F(TweenTest, TweenOnADestroyedTargetStopsSilently) {
    GameObject* o = Make();
    auto* gauge = o->AddComponent<Gauge>();
    int setterCalls = 0;
    bool completed = false;
    // The setter dereferences the component: it must never run once the component is gone.
    TweenHandle fieldTween =
        Tween::Float(gauge, &gauge->value, 1.0f, 1.0f).OnComplete([&] { completed = true; });
    // This form reads and writes through functions that hold the raw component pointer, so the
    // tween itself has to notice that its target is gone.
    TweenHandle accessorTween = Tween::Float(
        gauge, [gauge] { return gauge->value; },
        [gauge, &setterCalls](float v) {
            gauge->count = static_cast<int>(v);
            ++setterCalls;
        },
        5.0f, 1.0f);
    TweenHandle moveTween = Tween::Move(o->transform(), {1, 1, 1}, 1.0f);
    TweenHandle delayed = Tween::Scale(o->transform(), 2.0f, 1.0f).SetDelay(60);
    Frames(1);
    Destroy(o);
    Frames(1);  // the object goes at the end of this frame
    // Counted only now because the object lives until the end of the frame in which it is
    // destroyed, so the setter may still run in that frame.
    int callsAfterDestroy = setterCalls;
    Frames(10);
    EXPECT_EQ(setterCalls, callsAfterDestroy);
    EXPECT_FALSE(fieldTween.IsValid());
    EXPECT_FALSE(accessorTween.IsValid());
    EXPECT_FALSE(moveTween.IsValid());
    EXPECT_FALSE(delayed.IsValid());  // gone during its delay, not a minute later
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tween::ActiveTweenCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweens) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    // Declared before the tween is made, so that the callback can capture it by reference and find
    // the finished handle in it when it runs.
    TweenHandle self;
    int updates = 0;
    // Kills itself from its own update, and another target's tween along with it.
    TweenHandle victim = Tween::Move(b->transform(), {5, 0, 0}, 1.0f);
    self = Tween::Move(a->transform(), {5, 0, 0}, 1.0f).OnUpdate([&] {
        ++updates;
        self.Kill();
        Tween::Kill(b);
        Tween::Scale(a->transform(), 3.0f, 0.125f);
    });
    // One frame for the update that does the killing, the others for the scale tween it starts,
    // which needs 0.125 s.
    Frames(3);
    // A single update shows that the kill took effect although it came from inside the tween's own
    // callback.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(victim.IsValid());
    EXPECT_EQ(a->transform().localScale(), Vector3::One() * 3.0f);
}

// A callback in the middle of a frame's walk that starts many tweens and creates many objects
// (moving the tween lists and the object slots to new memory): the tweens after it in the same
// walk still step, and their targets are still checked right.
TEST_F(TweenTest, TweensLaterInTheWalkStepAfterACallbackGrewEveryList) {
    // Past the pool reserved at start-up, so the pool and the object slots move.
    constexpr int kMade = 2 * kDefaultTweenCapacity;
    std::vector<GameObject*> made;
    GameObject* first = Make("First");
    Tween::Move(first->transform(), {1, 0, 0}, 2 * kStep).OnComplete([&] {
        for (int i = 0; i < kMade; ++i) {
            made.push_back(Make("Made"));
            Tween::Move(made.back()->transform(), {1, 1, 1}, 10.0f);
        }
    });
    GameObject* later = Make("Later");
    GameObject* gone = Make("Gone");
    float plain = 0;
    Tween::Float(later, &plain, 8.0f, 8 * kStep).SetEase(Ease::Linear);
    float ofGone = 0;
    Tween::Float(gone, &ofGone, 8.0f, 8 * kStep).SetEase(Ease::Linear);
    Frames(1);  // every tween started
    ff::Destroy(gone);
    Frames(1);  // the first ends and its callback grows the lists before the others step
    ASSERT_EQ(made.size(), static_cast<size_t>(kMade));
    EXPECT_FLOAT_EQ(plain, 2.0f);
    EXPECT_FLOAT_EQ(ofGone, 1.0f);  // its target went: it stopped where it was
    Frames(1);
    EXPECT_FLOAT_EQ(plain, 3.0f);
}

TEST_F(TweenTest, CompleteFromInsideACompleteCallbackFinishesBoth) {
    GameObject* o = Make();
    std::vector<std::string> order;
    Tween::Scale(o->transform(), 2.0f, 1.0f).OnComplete([&] { order.push_back("scale"); });
    // Ends in the first frame and then completes its own target while its callback is still
    // running. It must not complete a second time, or the callback would call itself without end.
    Tween::Move(o->transform(), {1, 0, 0}, 0.125f).OnComplete([&] {
        order.push_back("move");
        Tween::Complete(o);
    });
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "scale"}));
    EXPECT_EQ(o->transform().localScale(), Vector3::One() * 2.0f);
}

TEST_F(TweenTest, CompletingEverythingDoesNotChaseTweensThatCompleteCallbacksStart) {
    GameObject* o = Make();
    Transform* t = &o->transform();
    int restarts = 0;
    // The function refers to itself by reference, so each completion starts the next tween of the
    // same kind. A loop that completes until nothing is left would never return.
    std::function<void()> pulse = [&] {
        ++restarts;
        Tween::Scale(*t, 2.0f, 0.25f).OnComplete([&pulse] { pulse(); });
    };
    pulse();
    Tween::KillAll(true);
    EXPECT_EQ(restarts, 2);  // the first completed and started one more, which keeps running
    // Only the tween alive at the time of the call is counted, not the one its callback starts.
    EXPECT_EQ(Tween::Complete(t->gameObject()), 1);
    EXPECT_EQ(restarts, 3);
    EXPECT_TRUE(Tween::IsTweening(*t));
}

TEST_F(TweenTest, UnboundTweensAreControlledByHandleOnly) {
    // With no target to watch, nothing ends the tween when this variable goes away, so it has to
    // outlive the tween.
    float value = 0;
    TweenHandle h = Tween::Float(nullptr, &value, 1.0f, 1.0f);
    // A null target matches nothing, not even tweens that were made without one. The cast gives
    // the null pointer a type.
    EXPECT_EQ(Tween::Kill(static_cast<const Object*>(nullptr)), 0);
    Frames(1);
    EXPECT_GT(value, 0.0f);
    // Killing with true completes the tween first, so the value lands on its end instead of
    // staying part-way.
    h.Kill(true);
    EXPECT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace ff::testing
