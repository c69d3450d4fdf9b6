// A frame in steady state must not touch the heap. This program replaces the global
// allocation functions with counting ones, so it is a test program of its own.

#include <gtest/gtest.h>

#include "Support/CountingAllocator.h"
#include "TweenFixture.h"

namespace ff::testing {
namespace {

class FakeCamera : public Component {
  public:
    float fieldOfView() const { return fov_; }
    void SetFieldOfView(float v) { fov_ = v; }

  private:
    float fov_ = 60;
};

// Keeps a fixed number of tweens and sequences alive the way a game does: as each one ends,
// its complete callback makes the next one.
class Churn {
  public:
    static constexpr int kTweens = 560;
    static constexpr int kSequences = 70;  // two tweens each: 700 tweens in all

    void Build() {
        for (int i = 0; i < kTweens; ++i) {
            GameObject* o = GameObject::Create("T");
            objects_.push_back(o);
            gauges_.push_back(o->AddComponent<Gauge>());
            cameras_.push_back(o->AddComponent<FakeCamera>());
        }
        for (int i = 0; i < kTweens; ++i) StartTween(i);
        for (int i = 0; i < kSequences; ++i) StartSequence(i);
    }
    long updates = 0;

  private:
    void StartTween(int i) {
        Transform& t = objects_[i]->transform();
        float d = 0.1f + 0.01f * static_cast<float>(i % 13);
        float to = static_cast<float>(i % 5);
        auto next = [this, i] { StartTween(i); };
        switch (i % 8) {
            case 0:
                Tween::Move(t, {to, 1, 0}, d).OnComplete(next);
                break;
            case 1:
                Tween::Scale(t, 1.0f + to, d).SetEase(Ease::OutBack).OnComplete(next);
                break;
            case 2:
                Tween::RotateEuler(t, {0, 30 * to, 0}, d).OnComplete(next);
                break;
            case 3:
                Tween::Jump(t, {to, 0, 1}, 0.4f, 2, d).OnComplete(next);
                break;
            case 4:
                Tween::ShakePosition(t, d, {.vibrato = 3}).OnComplete(next);
                break;
            case 5:
                Tween::Float(gauges_[i], &gauges_[i]->value, to, d)
                    .OnUpdate([this] { ++updates; })
                    .OnComplete(next);
                break;
            case 6:
                Tween::FieldOfView(*cameras_[i], 40 + to, d).OnComplete(next);
                break;
            default: {
                Gauge* g = gauges_[i];
                Tween::Int(
                    g, [g] { return g->count; }, [g](int v) { g->count = v; },
                    static_cast<int>(to) * 100, d)
                    .SetLoops(2, LoopType::Yoyo)
                    .SetUpdate(true)
                    .OnComplete(next);
            }
        }
    }
    void StartSequence(int i) {
        Transform& t = objects_[i]->transform();
        Sequence s = Tween::NewSequence();
        s.Append(Tween::LocalMove(t, {0, 2, 0}, 0.15f))
            .Join(Tween::Scale(t, 1.1f, 0.1f))
            .AppendCallback([this] { ++updates; })
            .AppendInterval(0.05f)
            .OnComplete([this, i] { StartSequence(i); });
    }

    std::vector<GameObject*> objects_;
    std::vector<Gauge*> gauges_;
    std::vector<FakeCamera*> cameras_;
};

TEST_F(TweenTest, SteadyStateFramesAllocateNothing) {
    Churn churn;
    churn.Build();
    Frames(120, 1.0f / 60);  // every tween and sequence has been replaced a few times
    ASSERT_GE(Tween::ActiveTweenCount(), 690);
    ASSERT_LE(Tween::ActiveTweenCount(), kDefaultTweenCapacity);

    long before = ff::testing::AllocationCount();
    long updatesBefore = churn.updates;
    Frames(600, 1.0f / 60);
    long during = ff::testing::AllocationCount() - before;

    EXPECT_GT(churn.updates, updatesBefore + 1000);  // the churn really ran
    EXPECT_EQ(during, 0) << "heap allocations in 600 steady frames";
    EXPECT_EQ(Tween::TweenCapacity(), kDefaultTweenCapacity);  // never had to grow
}

TEST_F(TweenTest, GoingPastCapacityGrowsAndKeepsEveryTween) {
    // Runs last: it grows the process-wide pools.
    std::vector<Gauge*> gauges;
    for (int i = 0; i < kDefaultTweenCapacity + 50; ++i) {
        Gauge* g = Make()->AddComponent<Gauge>();
        gauges.push_back(g);
        Tween::Float(g, &g->value, 1.0f, 0.25f).OnComplete([g] { g->count = 1; });
    }
    EXPECT_GT(Tween::TweenCapacity(), kDefaultTweenCapacity);
    Frames(2);
    for (Gauge* g : gauges) {
        ASSERT_EQ(g->value, 1.0f);
        ASSERT_EQ(g->count, 1);
    }
}

}  // namespace
}  // namespace ff::testing
