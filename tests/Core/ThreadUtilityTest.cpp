/*
 * Checks how work is handed to the main thread and how a method runs on a named worker thread.
 * Callbacks posted from a worker wait in a queue until InvokeAwaitingCallbacks or an engine frame
 * runs them, while those posted from the main thread run inside the call. Worker-thread runs are
 * judged by the lines they log and by their completion callback. The main-thread id, the queue and
 * the dispatched flag are static and outlive a test, so the fixture sets the id and drains the
 * queue before each one.
 */
#include "Core/ThreadUtility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Logger/LoggerTestSupport.h"
#include "Platform/Engine/Engine.h"

namespace Orvane {

// Outside the unnamed namespace, so that the stack trace can name it.
[[gnu::noinline]] void FailAsAMainThreadCallback() {
    // The expected log line in the throwing-callback test ends with this text, so the two change
    // together.
    throw std::runtime_error("bad job");
}

namespace {

using testing::EngineLogCapture;

class ThreadUtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Calls from the test body count as main-thread calls from here on, and calls from its
        // workers are queued.
        ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();  // nothing left over from other tests
    }
    EngineLogCapture log;
};

// A plain TEST, because the fixture's SetUp pumps the queue and would set the dispatched flag
// before the body runs.
TEST(ThreadUtilityFirstUseTest, OnTheMainThreadRunsAtOnceAndWarnsWhileNeverDispatched) {
    EngineLogCapture log;
    ThreadUtility::SetMainThreadId();
    if (ThreadUtility::WasDispatched()) GTEST_SKIP() << "the queue was pumped by an earlier test";
    bool ran = false;
    ThreadUtility::ExecuteOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.CountContaining("The main-thread dispatcher was never called."), 1u);

    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_TRUE(ThreadUtility::WasDispatched());
    // This call also runs at once, but after a pump it must not warn, so the count below stays at
    // one.
    ThreadUtility::ExecuteOnMainThread([] {});
    EXPECT_EQ(log.CountContaining("The main-thread dispatcher was never called."), 1u);
}

TEST_F(ThreadUtilityTest, OnTheMainThreadTheCallbackRunsBeforeTheCallReturns) {
    std::vector<int> order;
    // If this were queued, order would hold only 2 at the check, as nothing pumps before it.
    ThreadUtility::ExecuteOnMainThread([&] { order.push_back(1); });
    order.push_back(2);
    ThreadUtility::ExecuteOnMainThread(nullptr);  // nothing
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(ThreadUtility::IsMainThread());
}

TEST_F(ThreadUtilityTest, FromAnotherThreadTheCallbackWaitsForThePumpAndRunsOnTheMainThread) {
    // A default-constructed id stands for no thread, so finding it unchanged after the join shows
    // that the callback has not run yet.
    std::thread::id ranOn;
    std::thread worker([&] {
        EXPECT_FALSE(ThreadUtility::IsMainThread());
        ThreadUtility::ExecuteOnMainThread([&] { ranOn = std::this_thread::get_id(); });
    });
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id());
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ThreadUtilityTest, WorkQueuedDuringThePumpRunsInTheNextPump) {
    std::vector<std::string> ran;
    std::thread worker([&] {
        ThreadUtility::ExecuteOnMainThread([&] {
            ran.push_back("first");
            // Queued from another thread while this batch runs.
            std::thread([&] {
                // Posted directly from the outer callback, which is on the main thread, this would
                // run at once instead of being queued. The join inside the callback also needs the
                // pump to run its batch without holding the queue's lock; otherwise the post would
                // block and the join would never return.
                ThreadUtility::ExecuteOnMainThread([&] { ran.push_back("later"); });
            }).join();
        });
    });
    worker.join();
    // "later" is already in the queue before this pump ends, yet only the batch found at its start
    // runs.
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "later"}));
}

TEST_F(ThreadUtilityTest, ACallbackThatThrowsIsLoggedAsAnExceptionWithItsStackAndTheBatchGoesOn) {
    std::vector<int> ran;
    std::vector<std::string> stacks;
    auto listening = ff::Debug::SubscribeLogMessages(
        [&](const std::string&, const std::string& stack, ff::LogType type) {
            // Other log types are ignored, so the size check below shows that the throw was
            // reported exactly once as an exception.
            if (type == ff::LogType::Exception) stacks.push_back(stack);
        });
    std::thread worker([&] {
        ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(1); });
        ThreadUtility::ExecuteOnMainThread(FailAsAMainThreadCallback);
        ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(3); });
    });
    worker.join();
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(log.Count("A main-thread callback threw: bad job"), 1u);
    ASSERT_EQ(stacks.size(), 1u);
    // The throwing function has already been left when a handler runs, so its name appears only if
    // the stack was taken at the throw. The noinline attribute keeps it as a frame of its own.
    EXPECT_NE(stacks[0].find("Orvane::FailAsAMainThreadCallback"), std::string::npos) << stacks[0];
}

TEST_F(ThreadUtilityTest, ManyPostingThreadsLoseAndDoubleNoJobAndKeepEachThreadsOrder) {
    constexpr int kThreads = 6;
    constexpr int kJobs = 2000;
    // Sized before any thread starts, and its elements are written only by jobs, which run on the
    // pumping thread. That is why no lock guards it.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i) {
                // t and i are copied because the job may run after the loop has moved on; seen
                // outlives every job and is taken by reference.
                ThreadUtility::ExecuteOnMainThread([&seen, t, i] { seen[t].push_back(i); });
            }
            // Raised after a thread's last post, so when it reaches 6 all 12,000 jobs are either
            // queued or already run.
            ++finished;
        });
    }
    // Pump while they post, as the frame loop would.
    while (finished.load() < kThreads) ThreadUtility::InvokeAwaitingCallbacks();
    for (auto& poster : posters) poster.join();
    // Jobs posted after the loop's last pump took its batch are still waiting, and this pump runs
    // them.
    ThreadUtility::InvokeAwaitingCallbacks();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kJobs)) << "thread " << t;
        // With the size fixed at 2000, i at each index i rules out a lost, doubled or reordered
        // job.
        for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(ThreadUtilityTest, TheFrameLoopPumpsTheQueueOncePerFrame) {
    ff::Engine engine;
    EXPECT_TRUE(ThreadUtility::WasDispatched());
    std::vector<uint64_t> ranInFrame;
    std::thread worker([&] {
        // The job reads the clock when it runs, not when it is posted. The first Step empties the
        // queue, so the second has nothing left to run.
        ThreadUtility::ExecuteOnMainThread([&] { ranInFrame.push_back(engine.clock().frame); });
    });
    worker.join();
    EXPECT_TRUE(ranInFrame.empty());
    engine.Step();
    ASSERT_EQ(ranInFrame.size(), 1u);
    engine.Step();
    EXPECT_EQ(ranInFrame.size(), 1u);  // ran once, not again
    EXPECT_EQ(log.CountContaining("dispatcher was never called"), 0u);
}

TEST_F(ThreadUtilityTest, RunMethodInThreadLogsStartAndResultThenCallsBackOnThatThread) {
    std::thread::id targetThread, callbackThread;
    WorkerThread thread = ThreadUtility::RunMethodInThread(
        "LoadWaterfall", [&] { targetThread = std::this_thread::get_id(); },
        [&] { callbackThread = std::this_thread::get_id(); });
    // Read before Join, because a std::thread that has been joined reports an empty id.
    std::thread::id id = thread.Id();
    thread.Join();
    EXPECT_EQ(targetThread, id);
    EXPECT_EQ(callbackThread, id);
    EXPECT_NE(id, std::this_thread::get_id());
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, "[Thread / LoadWaterfall] Started");
    EXPECT_EQ(lines[1].first, "[Thread / LoadWaterfall] Result: Success");
}

// One way for a target to fail: error is the line describing the exception, and result is the text
// that follows "[Thread / name] Result: ".
struct FailureCase {
    const char* name;
    std::function<void()> target;
    const char* error;
    const char* result;
};

TEST_F(ThreadUtilityTest, FailingTargetsAreLoggedWithTheirResultAndStillCallBack) {
    const FailureCase cases[] = {
        {"Aborting", [] { throw ThreadAbortedError(); }, "Thread aborted while executing Aborting",
         "Aborted"},
        {"Nested",
         [] {
             try {
                 throw ThreadAbortedError();
             } catch (...) {
                 // The abort becomes the inner exception of a runtime_error. The outer type alone
                 // would give "Unexpected error", so the expected result requires the nested one
                 // to be looked at.
                 std::throw_with_nested(std::runtime_error("while parsing"));
             }
         },
         "Thread aborted with nested exception while executing Nested",
         "Aborted with nested exception"},
        {"Throwing", [] { throw std::runtime_error("disk gone"); },
         "Exception while executing thread:\ndisk gone", "Unexpected error"},
        {"Odd", [] { throw 42; }, "Exception while executing thread:\nexception of unknown type",
         "Unexpected error"},
    };
    for (const FailureCase& c : cases) {
        // A capture for each case keeps the lines of earlier cases out of the counts.
        EngineLogCapture caseLog;
        bool calledBack = false;
        // Join returns after the worker has logged its result and called back, so the checks read
        // settled values and the captured reference stays valid.
        ThreadUtility::RunMethodInThread(c.name, c.target, [&] { calledBack = true; }).Join();
        EXPECT_TRUE(calledBack) << c.name;
        EXPECT_EQ(caseLog.Count(c.error), 1u) << c.name;
        EXPECT_EQ(caseLog.Count(std::string("[Thread / ") + c.name + "] Result: " + c.result), 1u)
            << c.name;
    }
}

TEST_F(ThreadUtilityTest, ANullTargetLogsAnErrorAndSkipsTheCallback) {
    bool calledBack = false;
    // Even with no target to run, the returned handle accepts Join.
    ThreadUtility::RunMethodInThread("Nothing", nullptr, [&] { calledBack = true; }).Join();
    EXPECT_FALSE(calledBack);
    EXPECT_EQ(log.Count("Target method passed to the thread is null"), 1u);
    EXPECT_EQ(log.CountContaining("[Thread / Nothing]"), 0u);
}

TEST_F(ThreadUtilityTest, AsyncTargetsAreAwaitedAndACancelledTaskCountsAsAborted) {
    std::promise<void> release;
    std::atomic<bool> calledBack{false};
    WorkerThread waiting = ThreadUtility::RunMethodInThreadAsync(
        "Fetch", [&] { return release.get_future(); }, [&] { calledBack = true; });
    // Gives a worker that fails to wait time to call back too early. A slow machine cannot make
    // the check fail wrongly, since the promise is still unset.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(calledBack);  // still waiting for the task
    release.set_value();
    waiting.Join();
    EXPECT_TRUE(calledBack);
    EXPECT_EQ(log.Count("[Thread / Fetch] Result: Success"), 1u);

    ThreadUtility::RunMethodInThreadAsync("Cancelled", [] {
        std::promise<void> cancelled;
        // Cancellation is modelled as a future holding ThreadAbortedError. The future keeps the
        // stored exception although the promise is destroyed on return.
        cancelled.set_exception(std::make_exception_ptr(ThreadAbortedError("cancelled")));
        return cancelled.get_future();
    }).Join();
    EXPECT_EQ(log.Count("[Thread / Cancelled] Result: Aborted"), 1u);
}

}  // namespace
}  // namespace Orvane
