/*
 * Plays sequences through an engine stepped by hand and checks when their entries start, what they
 * fire and how they end. Times are sums of binary fractions, so a frame lands exactly on the
 * boundary between two entries and the expected values can be computed on paper. Each test builds
 * its sequence first and then steps frames, since values only move while the engine steps or when
 * a sequence is completed. The timeline class shares one sequence among four tests and records
 * callbacks in the fixture's log, where the order of the strings is the order of firing.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace ff::testing {
namespace {

constexpr float kSixteenth = 0.0625f;

TEST_F(TweenTest, PopInSequenceGrowsThenSettlesFromWhereTheFirstTweenEnded) {
    GameObject* o = Make();
    Transform& t = o->transform();
    t.SetLocalScale(Vector3::Zero());
    int completes = 0;
    Sequence pop = Tween::NewSequence();
    // Both tweens are made up front, yet the second must not read its start value now: the scale
    // is still zero here. It has to read it when its turn comes.
    pop.Append(Tween::Scale(t, 1.1f, 0.25f)).Append(Tween::Scale(t, 1.0f, 0.125f)).OnComplete([&] {
        ++completes;
    });
    EXPECT_FLOAT_EQ(pop.Duration(), 0.375f);
    Frames(2, kSixteenth);
    EXPECT_FLOAT_EQ(t.localScale().x, 0.825f);  // 1.1 * out-quad(0.5)
    Frames(2, kSixteenth);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.1f);
    Frames(1, kSixteenth);
    // Five frames are 0.3125 s, half-way through the second tween: 1.1 - 0.1 * 0.75 = 1.025 with
    // the default out-quad.
    EXPECT_FLOAT_EQ(t.localScale().x, 1.025f);  // second tween started from 1.1
    Frames(1, kSixteenth);
    EXPECT_EQ(t.localScale(), Vector3::One());
    EXPECT_FALSE(pop.IsValid());
    // Further frames after the end would reveal a completion that fires twice.
    Frames(4, kSixteenth);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tween::ActiveTweenCount(), 0);
    EXPECT_EQ(Tween::ActiveSequenceCount(), 0);
}

// A timeline of every kind of entry, with a log of what happened when.
class SequenceTimelineTest : public TweenTest {
  protected:
    // The base SetUp has to run first: it creates the engine and resets the scene that Make() then
    // puts the object in.
    void SetUp() override {
        TweenTest::SetUp();
        g_ = Make()->AddComponent<Gauge>();
        // Builds a callback that logs its label. Only the pointer is captured, which is fine for
        // string literals because they live as long as the program.
        auto note = [this](const char* what) { return [this, what] { log_.push_back(what); }; };
        seq_ = Tween::NewSequence();
        seq_.Append(Tween::Float(g_, &a_, 1, 0.25f).OnComplete(note("A")))          // [0, .25]
            .Join(Tween::Float(g_, &b_, 1, 0.125f).OnComplete(note("B")))           // [0, .125]
            .AppendCallback(note("cb .25"))                                         // .25
            .AppendInterval(0.25f)                                                  // to .5
            .Append(Tween::Float(g_, &c_, 1, 0.25f).OnComplete(note("C")))          // [.5, .75]
            .Insert(0.125f, Tween::Float(g_, &d_, 1, 0.25f).OnComplete(note("D")))  // [.125, .375]
            .InsertCallback(0.0625f, note("cb .0625"))
            .OnComplete(note("sequence"));
    }
    Gauge* g_ = nullptr;
    float a_ = 0, b_ = 0, c_ = 0, d_ = 0;
    Sequence seq_;
};

TEST_F(SequenceTimelineTest, EntriesStartWhereTheyWereAddedAndFireInTimeOrder) {
    // Insert and Join add nothing here, because B and D end before C does. The length is A 0.25 +
    // interval 0.25 + C 0.25.
    EXPECT_FLOAT_EQ(seq_.Duration(), 0.75f);
    // The frame ends exactly at the callback's time, which already counts as reached.
    Frames(1, kSixteenth);
    EXPECT_EQ(log_, (std::vector<std::string>{"cb .0625"}));
    EXPECT_GT(a_, 0.0f);
    EXPECT_GT(b_, 0.0f);    // joined: runs alongside A
    EXPECT_EQ(d_, 0.0f);    // inserted at .125: not started
    // B ended at .125, the same moment D began, so D is now a quarter of the way through.
    Frames(2, kSixteenth);  // .1875
    EXPECT_EQ(b_, 1.0f);
    EXPECT_GT(d_, 0.0f);
    EXPECT_EQ(c_, 0.0f);
    // C begins at .5 exactly and has had no time to run, so its value is still the start value.
    Frames(5, kSixteenth);  // .5: nothing after the interval has started yet
    EXPECT_EQ(c_, 0.0f);
    Frames(4, kSixteenth);
    EXPECT_EQ(log_,
              (std::vector<std::string>{"cb .0625", "B", "A", "cb .25", "D", "C", "sequence"}));
}

TEST_F(SequenceTimelineTest, OneLargeStepStillFiresEverythingInTimeOrder) {
    // The steps end at .3125, .625 and .9375. The first one alone crosses four log entries, and B
    // must still come before A although it was added after it.
    Frames(3, 0.3125f);  // the engine's longest frame is a third of a second
    EXPECT_EQ(log_,
              (std::vector<std::string>{"cb .0625", "B", "A", "cb .25", "D", "C", "sequence"}));
    // The sum is 4 when all four fields have reached their end value of 1.
    EXPECT_EQ(a_ + b_ + c_ + d_, 4.0f);
}

TEST_F(SequenceTimelineTest, CompletePlaysTheRestAtOnce) {
    Frames(1, kSixteenth);
    // The callback at .0625 has already fired in the frame before, so it must appear once in the
    // log and not be replayed.
    seq_.Complete();
    EXPECT_EQ(log_,
              (std::vector<std::string>{"cb .0625", "B", "A", "cb .25", "D", "C", "sequence"}));
    EXPECT_EQ(c_, 1.0f);
    EXPECT_FALSE(seq_.IsValid());
}

TEST_F(SequenceTimelineTest, KillingATargetKillsTheSequenceThatAnimatesIt) {
    Frames(1, kSixteenth);
    EXPECT_EQ(Tween::Kill(g_), 1);  // one sequence, however many of its tweens hit g_
    EXPECT_FALSE(seq_.IsValid());
    // 1.25 s is longer than the whole timeline, so anything left alive would have written to the
    // log by now.
    Frames(20, kSixteenth);
    EXPECT_EQ(log_, (std::vector<std::string>{"cb .0625"}));
    EXPECT_EQ(Tween::ActiveTweenCount(), 0);
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
    struct Case {
        LoopType type;
        std::vector<float> expected;  // value after each 1/4 s
    } cases[] = {
        {LoopType::Restart, {4, 0, 4, 8}},  // the second loop starts again from 0
        {LoopType::Yoyo, {4, 8, 4, 0}},     // and plays backwards
    };
    // Each case gets its own gauge, so the value a finished loop leaves behind can't become the
    // start value of the next case.
    for (const Case& c : cases) {
        Gauge* g = Make()->AddComponent<Gauge>();
        int calls = 0;
        Sequence s = Tween::NewSequence();
        s.Append(Tween::Float(g, &g->value, 8, 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { ++calls; })
            .SetLoops(2, c.type);
        std::vector<float> seen;
        for (int i = 0; i < 4; ++i) {
            // Two frames are 0.25 s, half a loop. At 0.5 s Restart reads 0 and not 8, since the
            // boundary already belongs to the second loop; only the last loop rests on its end
            // value.
            Frames(2);
            seen.push_back(g->value);
        }
        EXPECT_EQ(seen, c.expected);
        // The callback sits at 0.5 s, the end of the timeline. Restart gets there in both loops,
        // while yoyo gets there once and then runs away from it.
        EXPECT_EQ(calls, c.type == LoopType::Restart ? 2 : 1);  // yoyo turns at the callback
        EXPECT_FALSE(s.IsValid());
    }
}

TEST_F(TweenTest, EndlessYoyoSequenceRunsUntilCompletedAndThenRests) {
    GameObject* o = Make();
    Sequence s = Tween::NewSequence();
    s.Append(Tween::Scale(o->transform(), 2.0f, 0.25f)).SetLoops(-1, LoopType::Yoyo);
    // 12.5 s are exactly 50 legs of 0.25 s, so the scale is back at its start and the next leg
    // goes forward.
    Frames(100);
    EXPECT_TRUE(s.IsValid());
    Frames(1);  // 101 * 1/8 s: inside a forward leg
    s.Complete();
    EXPECT_FALSE(s.IsValid());
    // Completing in a forward leg must not stop at the nearest end, a scale of 2: an endless yoyo
    // comes to rest where it began.
    EXPECT_EQ(o->transform().localScale(), Vector3::One());
}

TEST_F(TweenTest, DestroyedTargetInASequenceDoesNotStopTheRest) {
    GameObject* doomed = Make("Doomed");
    GameObject* kept = Make("Kept");
    bool done = false;
    Sequence s = Tween::NewSequence();
    s.Append(Tween::Move(doomed->transform(), {1, 0, 0}, 0.25f))
        .Join(Tween::Move(kept->transform(), {2, 0, 0}, 0.5f))
        .OnComplete([&] { done = true; });
    Frames(1);
    // Destroying a target drops only its own tween from the sequence, unlike Tween::Kill on a
    // target, which ends the whole sequence.
    Destroy(doomed);
    // Five frames in all make 0.625 s, enough for the longer tween of 0.5 s to finish.
    Frames(4);
    EXPECT_TRUE(done);
    EXPECT_EQ(kept->transform().position(), (Vector3{2, 0, 0}));
}

TEST_F(TweenTest, SequenceDelayAndANestedTweensOwnDelayBothWait) {
    Gauge* g = Make()->AddComponent<Gauge>();
    float second = 0;
    Sequence s = Tween::NewSequence();
    // On the clock: the sequence waits until .5, the first tween runs to .75, the nested delay
    // lasts to 1.0 and the second tween ends at 1.25.
    s.Append(Tween::Float(g, &g->value, 1, 0.25f).SetEase(Ease::Linear))
        .Append(Tween::Float(g, &second, 1, 0.25f).SetEase(Ease::Linear).SetDelay(0.25f))
        .SetDelay(0.5f);
    // The sequence's own delay of 0.5 s is not counted: 0.25 + 0.25 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);  // the nested delay is part of the timeline
    Frames(4);
    EXPECT_EQ(g->value, 0.0f);
    Frames(2);
    EXPECT_EQ(g->value, 1.0f);
    Frames(2);
    EXPECT_EQ(second, 0.0f);  // its own delay
    // At 1.125 s the second tween is half-way.
    Frames(1);
    EXPECT_FLOAT_EQ(second, 0.5f);
}

TEST_F(TweenTest, NestingRulesAreEnforced) {
    GameObject* o = Make();
    TweenHandle nested = Tween::Move(o->transform(), {1, 0, 0}, 0.25f);
    Sequence first = Tween::NewSequence();
    Sequence second = Tween::NewSequence();
    first.Append(nested);
    second.Append(nested);  // refused: already in a sequence
    // A length of zero shows that the refused tween left no entry behind.
    EXPECT_EQ(second.Duration(), 0.0f);
    nested.Kill();  // refused: the sequence plays it
    EXPECT_TRUE(nested.IsValid());
    // An endless tween plays once inside a sequence, or the sequence would never end.
    Sequence third = Tween::NewSequence();
    third.Append(Tween::Scale(o->transform(), 2.0f, 0.25f).SetLoops(-1, LoopType::Yoyo));
    EXPECT_FLOAT_EQ(third.Duration(), 0.25f);
    // The handle's own Kill was refused above, so the sequence is the way to end a nested tween.
    first.Kill();
    EXPECT_FALSE(nested.IsValid());  // killed with its sequence
}

TEST_F(TweenTest, RoutineWaitsForASequence) {
    class Popper : public Component {
      public:
        bool done = false;
        Routine PopIn() {
            Transform& t = transform();
            t.SetLocalScale(Vector3::Zero());
            Sequence s = Tween::NewSequence();
            s.Append(Tween::Scale(t, 1.1f, 0.25f)).Append(Tween::Scale(t, 1.0f, 0.125f));
            co_await s.WaitForEnd();
            done = true;
        }
    };
    auto* popper = Make()->AddComponent<Popper>();
    popper->StartRoutine(popper->PopIn());
    // The sequence lasts three frames and ends in the third, but the routine had its turn earlier
    // in that frame and only notices in the fourth.
    Frames(3);
    EXPECT_FALSE(popper->done);
    Frames(1);
    EXPECT_TRUE(popper->done);
    EXPECT_EQ(popper->transform().localScale(), Vector3::One());
}

}  // namespace
}  // namespace ff::testing
