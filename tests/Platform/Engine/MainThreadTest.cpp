/*
 * Checks the queue that carries jobs from other threads to the main thread. Post adds a job, and
 * Pump runs the waiting batch on the calling thread and returns how many ran. Each test first
 * binds the main thread to its own, since the queue is reached through static calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MainThread.h"

namespace ff {
namespace {

TEST(MainThreadTest, JobsFromManyThreadsRunOnceEachOnTheMainThreadInPostOrder) {
    MainThread::BindToCurrentThread();
    constexpr int kThreads = 4, kJobs = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i)
                MainThread::Post([&, t, i] {
                    if (!MainThread::IsMainThread()) ++offMain;
                    // Needs no lock: the workers only post, and the jobs that touch the lists run
                    // on the pumping thread.
                    seen[t].push_back(i);
                });
        });
    // Pump while they post, as the frame loop would.
    int ran = 0;
    while (ran < kThreads * kJobs) ran += MainThread::Pump();
    for (auto& th : threads) th.join();
    // A job queued twice would push the count past 8000 here.
    ran += MainThread::Pump();
    EXPECT_EQ(ran, kThreads * kJobs);
    EXPECT_EQ(offMain, 0);
    for (auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kJobs));
        for (int i = 0; i < kJobs; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST(MainThreadTest, AThrowingJobIsLoggedAndTheBatchGoesOn) {
    MainThread::BindToCurrentThread();
    int exceptions = 0;
    auto c = Debug::SubscribeLogMessages([&](const std::string&, const std::string&, LogType type) {
        if (type == LogType::Exception) ++exceptions;
    });
    std::vector<int> order;
    MainThread::Post([&] { order.push_back(1); });
    MainThread::Post([] { throw std::runtime_error("bad job"); });
    MainThread::Post([&] {
        order.push_back(3);
        MainThread::Post([&] { order.push_back(4); });  // next pump, not this one
    });
    // The job that throws counts too: three ran, though only two reached the order list.
    EXPECT_EQ(MainThread::Pump(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(exceptions, 1);
    MainThread::Pump();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST(MainThreadTest, AJobThatPumpsRunsTheRestOfTheBatchOnceEachInOrder) {
    MainThread::BindToCurrentThread();
    std::vector<int> ran;
    int nestedRan = -1;
    MainThread::Post([&] { ran.push_back(1); });
    MainThread::Post([&] {
        ran.push_back(2);
        MainThread::Post([&] { ran.push_back(5); });  // posted during the batch: next pump
        nestedRan = MainThread::Pump();
    });
    MainThread::Post([&] { ran.push_back(3); });
    MainThread::Post([&] { ran.push_back(4); });

    EXPECT_EQ(MainThread::Pump(), 4);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    // The nested pump takes over jobs 3 and 4. The outer one returns 4, its own two and those two,
    // and job 5 waits for the next pump.
    EXPECT_EQ(nestedRan, 2);
    EXPECT_EQ(MainThread::Pump(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace ff
