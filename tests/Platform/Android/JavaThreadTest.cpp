#include "Platform/Android/JavaThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/ReceiverMessages.h"

namespace ff::android {
namespace {

using namespace std::chrono_literals;

TEST(JavaThreadTest, RunsJobsByDueTimeOnItsClockInPostingOrderAndOnlyWhenAdvanced) {
    std::mutex mutex;
    std::vector<int> order;
    JavaThread thread("java-test");
    auto job = [&](int id) {
        return [&, id] {
            std::lock_guard lock(mutex);
            order.push_back(id);
        };
    };
    auto ran = [&] {
        std::lock_guard lock(mutex);
        return order;
    };
    thread.Post(job(3), 30ms);
    thread.Post(job(1));
    thread.Post(job(2));
    std::this_thread::sleep_for(50ms);  // wall time does not count
    EXPECT_TRUE(ran().empty());

    thread.AdvanceClock(0.0);  // what is due now runs, and AdvanceClock waits for it
    EXPECT_EQ(ran(), (std::vector<int>{1, 2}));
    thread.AdvanceClock(0.029);
    EXPECT_EQ(ran().size(), 2u);
    thread.AdvanceClock(0.001);
    EXPECT_EQ(ran(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(thread.Now(), 0.03);
}

// An answer that asks again (a retry, a second step) lands in the same advance when it is due
// by then, and waits otherwise: the frame an answer lands in does not depend on the thread.
TEST(JavaThreadTest, JobsPostedByJobsRunInTheSameAdvanceWhenDue) {
    std::atomic<int> steps{0};
    JavaThread thread("java-test");
    thread.Post([&] {
        ++steps;
        thread.Post([&] { ++steps; });             // due at once: same advance
        thread.Post([&] { steps += 10; }, 100ms);  // later
    });
    thread.AdvanceClock(1.0 / 60);
    EXPECT_EQ(steps, 2);
    for (int frame = 0; frame < 5; ++frame) thread.AdvanceClock(1.0 / 60);
    EXPECT_EQ(steps, 2);
    thread.AdvanceClock(2.0 / 60);
    EXPECT_EQ(steps, 12);
}

TEST(JavaThreadTest, StopDropsWaitingJobsAndLaterPosts) {
    std::atomic<int> ran{0};
    JavaThread thread("java-test");
    thread.Post([&] { ++ran; }, 10s);
    thread.Stop();
    thread.Post([&] { ++ran; });
    thread.AdvanceClock(20.0);  // returns at once: nothing runs after Stop
    thread.Stop();
    EXPECT_EQ(ran, 0);
}

TEST(JavaThreadTest, MayBeStoppedByTheLastOwnerFromInsideAJob) {
    auto thread = std::make_shared<JavaThread>("java-test");
    std::atomic<bool> done{false};
    JavaThread* raw = thread.get();
    raw->Post([owner = std::move(thread), &done]() mutable {
        owner.reset();  // the thread object goes away while its job runs
        done = true;
    });
    raw->AdvanceClock(0.0);  // the object is gone when this returns
    EXPECT_TRUE(done);
    std::this_thread::sleep_for(20ms);  // the detached thread ends by itself
}

// Receiver messages travel from a Java thread to the main thread.
class ReceiverMessagesThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainThread::BindToCurrentThread();
        MainThread::Pump();
    }
    test::EngineLogCapture log;
};

TEST_F(ReceiverMessagesThreadTest, MessagesSentOnAnotherThreadArriveOnTheMainThreadInOrder) {
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
    Connection router = ReceiverMessages::SetRouter(
        [&](const std::string& receiver, const std::string& operation, const std::string& arg) {
            received.push_back(receiver + "." + operation + "(" + arg + ")");
            threads.push_back(std::this_thread::get_id());
        });
    std::thread java([] {
        for (int i = 0; i < 3; ++i)
            ReceiverMessages::Send("core_CrossPromo_banners", "OnBannerShown", std::to_string(i));
    });
    java.join();
    EXPECT_TRUE(received.empty());  // nothing runs before the frame loop pumps
    MainThread::Pump();
    EXPECT_EQ(received, (std::vector<std::string>{"core_CrossPromo_banners.OnBannerShown(0)",
                                                  "core_CrossPromo_banners.OnBannerShown(1)",
                                                  "core_CrossPromo_banners.OnBannerShown(2)"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ReceiverMessagesThreadTest, WithoutARouterMessagesAreLoggedAndDropped) {
    int routed = 0;
    Connection first = ReceiverMessages::SetRouter(
        [&](const std::string&, const std::string&, const std::string&) { ++routed; });
    Connection second = ReceiverMessages::SetRouter(
        [&](const std::string&, const std::string&, const std::string&) { routed += 10; });
    first.Disconnect();  // an older router's connection does not remove the newer one
    ReceiverMessages::Send("r", "Op", "");
    MainThread::Pump();
    EXPECT_EQ(routed, 10);

    second.Disconnect();
    ReceiverMessages::Send("r", "Op", "");
    MainThread::Pump();
    EXPECT_EQ(routed, 10);
    EXPECT_EQ(log.Count({"Op", "'r'", "dropped"}), 1);
}

}  // namespace
}  // namespace ff::android
