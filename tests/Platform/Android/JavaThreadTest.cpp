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

TEST(JavaThreadTest, RunsJobsByDueTimeAndPostingOrder) {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> ran{0};
    {
        JavaThread thread("java-test");
        auto job = [&](int id) {
            return [&, id] {
                std::lock_guard lock(mutex);
                order.push_back(id);
                ++ran;
            };
        };
        thread.Post(job(3), 30ms);
        thread.Post(job(1));
        thread.Post(job(2));
        ASSERT_TRUE(test::PumpUntil([&] { return ran == 3; }));
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(JavaThreadTest, StopDropsWaitingJobsAndLaterPosts) {
    std::atomic<int> ran{0};
    JavaThread thread("java-test");
    thread.Post([&] { ++ran; }, 10s);
    thread.Stop();
    thread.Post([&] { ++ran; });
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
    EXPECT_TRUE(test::PumpUntil([&] { return done.load(); }));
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
