/*
 * Steps the engine by hand and checks in which frame, in which state and on which thread a
 * coroutine goes on. Each test gets its own host component, starts lambdas on it as routines,
 * advances frames, then reads what the routines wrote through pointers. Those pointers refer to
 * locals of the test body.
 */
#include <thread>

#include "EngineFixture.h"

namespace ff::testing {
namespace {

struct Host : Component {};

class RoutineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    // Frames until `done` turns true (or the limit).
    int FramesUntil(const bool& done, int limit = 1000) {
        int frames = 0;
        // `done` refers to the caller's flag, which a routine sets inside Step; a copy would never
        // turn true. A flag already set gives 0, and one that never turns gives `limit`.
        while (!done && frames < limit) {
            engine().Step();
            ++frames;
        }
        return frames;
    }
    Host* host;
};

TEST_F(RoutineTest, GameTimeWaitStopsWithTimeScaleZeroButRealTimeWaitGoesOn) {
    bool gameDone = false, realDone = false;
    Time::SetTimeScale(0);
    // State goes in as parameters, which are copied into the coroutine frame. Captures would live
    // in this temporary lambda, gone before the routine resumes.
    host->StartRoutine([](bool* done) -> Routine {
        co_await WaitForSeconds{0.5f};
        *done = true;
    }(&gameDone));
    host->StartRoutine([](bool* done) -> Routine {
        co_await WaitForSecondsRealtime{0.5f};
        *done = true;
    }(&realDone));
    int frames = FramesUntil(realDone);
    EXPECT_EQ(frames, 30);  // 0.5 s of 1/60 s frames
    EXPECT_FALSE(gameDone);
    Time::SetTimeScale(1);
    // The 30 frames at scale 0 counted nothing towards the game-time wait, so it still needs its
    // full 0.5 s.
    EXPECT_EQ(FramesUntil(gameDone), 30);
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInALaterFrame) {
    std::vector<uint64_t> frames;
    host->StartRoutine([](std::vector<uint64_t>* f) -> Routine {
        f->push_back(Time::FrameCount());
        co_await WaitForSeconds{0};
        f->push_back(Time::FrameCount());
        co_await NextFrame{};
        f->push_back(Time::FrameCount());
    }(&frames));
    engine().RunFrames(3);
    // The 0 shows that StartRoutine runs the body at once, up to its first co_await.
    EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 2}));
}

TEST_F(RoutineTest, WaitUntilChecksEachFrameAndEndOfFrameResumesSameFrame) {
    bool flag = false, done = false;
    uint64_t endFrame = 0;
    host->StartRoutine([](bool* wake, bool* finished, uint64_t* finishedFrame) -> Routine {
        co_await WaitUntil{[wake] { return *wake; }};
        co_await WaitForEndOfFrame{};
        *finishedFrame = Time::FrameCount();
        *finished = true;
    }(&flag, &done, &endFrame));
    engine().RunFrames(5);
    EXPECT_FALSE(done);
    flag = true;
    engine().Step();
    EXPECT_TRUE(done);
    // Five frames pass with the flag down; the sixth sees it and also reaches its own end.
    EXPECT_EQ(endFrame, 6u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectAndByHandle) {
    int ticks = 0;
    auto counter = [](int* t) -> Routine {
        for (;;) {
            ++*t;
            co_await NextFrame{};
        }
    };
    RoutineHandle handle = host->StartRoutine(counter(&ticks));
    engine().RunFrames(3);
    // One tick at the start plus one in each of three frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(handle.IsRunning());
    host->StopRoutine(handle);
    EXPECT_EQ(handle.State(), RoutineState::Cancelled);
    engine().RunFrames(3);
    EXPECT_EQ(ticks, 4);

    RoutineHandle second = host->StartRoutine(counter(&ticks));
    Destroy(host->gameObject());
    engine().RunFrames(3);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(ticks, 6);  // once at start, once in the frame of the destroy
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAsFailed) {
    int exceptions = 0;
    auto c = Debug::SubscribeLogMessages([&](const std::string&, const std::string&, LogType type) {
        if (type == LogType::Exception) ++exceptions;
    });
    RoutineHandle h = host->StartRoutine([]() -> Routine {
        // Suspending first makes the throw happen inside a frame, not inside StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }());
    engine().RunFrames(2);
    EXPECT_EQ(h.State(), RoutineState::Failed);
    EXPECT_EQ(exceptions, 1);
}

TEST_F(RoutineTest, TaskCompletedOnAWorkerResumesOnTheMainThread) {
    TaskSource<int> source;
    std::thread::id continuationThread;
    int awaited = 0;
    source.GetTask().Then([&](const int&) { continuationThread = std::this_thread::get_id(); });
    host->StartRoutine([](Task<int> task, int* out) -> Routine {
        co_await task;
        *out = task.Result();
    }(source.GetTask(), &awaited));
    std::thread worker([&] { source.SetResult(42); });
    // After the join the first result is certainly set, so the second SetResult below must lose.
    worker.join();
    EXPECT_FALSE(source.SetResult(7)) << "only the first result counts";
    engine().RunFrames(2);
    EXPECT_EQ(awaited, 42);
    // A continuation run inline by SetResult would have recorded the worker's id.
    EXPECT_EQ(continuationThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace ff::testing
