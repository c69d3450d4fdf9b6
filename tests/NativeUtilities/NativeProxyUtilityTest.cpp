/*
 * Exercises the named receiver objects that turn Java messages into calls of C++ operations.
 * GetOrAddNativeProxy finds or makes a receiver by name under one shared parent. A message sent
 * through ReceiverMessages waits for the next engine step, while Deliver runs the operation at
 * once. The fixture gives each test a new engine and reset scene state, and the tests step the
 * engine by hand to pass from one frame to the next.
 */
#include "NativeUtilities/NativeProxyUtility.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/ReceiverMessages.h"

namespace Orvane {
namespace {

// A receiver like the cross-promotion ones: one operation per Java message.
class BannerReceiver final : public NativeProxyReceiver {
  public:
    BannerReceiver() {
        AddOperation("OnBannerShown", [this](const std::string& id) { shown.push_back(id); });
        AddOperation("OnBannerUnloaded", [this](const std::string& id) {
            unloaded.push_back(id);
            // Removes the object that owns this running operation. The id is stored first, so the
            // test can still see that the operation ran.
            NativeProxyUtility::RemoveNativeProxy(gameObject()->name());
        });
        // Throws on purpose, to check that a failing operation ends up in the log and does not
        // escape the engine step.
        AddOperation("OnBannerClicked", [](const std::string&) { throw std::runtime_error("x"); });
    }
    std::vector<std::string> shown, unloaded;
    int initialized = 0;
};

class ClickCounter final : public NativeProxyReceiver {
  public:
    ClickCounter() {
        // Uses the same operation name as BannerReceiver, so one message to an object holding both
        // components must reach both.
        AddOperation("OnBannerShown", [this](const std::string&) { ++shownToo; });
    }
    int shownToo = 0;
};

class Marker final : public ff::Component {};

class NativeProxyUtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        engine = std::make_unique<ff::Engine>();
        ff::MainThread::Pump();
    }
    void TearDown() override {
        // The engine goes before the scene state is reset, the reverse of the order in SetUp.
        engine.reset();
        ff::SceneManager::Reset();
    }
    // Constructed before SetUp runs, so it is already in place when the engine is created.
    ff::test::EngineLogCapture log;
    std::unique_ptr<ff::Engine> engine;
};

TEST_F(NativeProxyUtilityTest, MakesOneReceiverPerNameUnderAPersistentParentAtTheOrigin) {
    int initializerRuns = 0;
    // Counts its runs: the second request for the same name must return the existing receiver
    // without initializing it again, so the count stays at 1.
    auto init = [&](BannerReceiver& r) { r.initialized = ++initializerRuns; };
    auto* first = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver, Marker, ClickCounter>(
        "core_CrossPromo_banners", init);
    // ASSERT rather than EXPECT, because the pointer is dereferenced below.
    ASSERT_NE(first, nullptr);
    auto* again =
        NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver>("core_CrossPromo_banners", init);
    EXPECT_EQ(again, first);
    EXPECT_EQ(initializerRuns, 1);
    EXPECT_NE(first->GetComponent<Marker>(), nullptr);
    EXPECT_NE(first->GetComponent<ClickCounter>(), nullptr);

    ff::GameObject* parent = first->gameObject()->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent, NativeProxyUtility::NativeProxyParent());
    EXPECT_EQ(parent->name(), "NativeProxyParent");
    EXPECT_TRUE(parent->IsPersistent());
    EXPECT_EQ(parent->transform().position(), ff::Vector3{});
    EXPECT_EQ(first->gameObject()->name(), "core_CrossPromo_banners");

    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("core_CrossPromo_banners"), first);
    // Looking up a name that was not made gives null.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("core_default_pp_tos_view"),
              nullptr);
}

TEST_F(NativeProxyUtilityTest, ReceiversSurviveASceneReloadAndAreRemadeAfterRemoval) {
    ff::SceneManager::RegisterScene("GameScene", [](ff::Scene&) {});
    auto* receiver = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver>("r");
    ff::SceneManager::LoadScene("GameScene");
    engine->Step();
    // The same pointer after the scene load shows that the receiver was kept, not made anew.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("r"), receiver);

    NativeProxyUtility::RemoveNativeProxy("r");
    // Removal takes the name out at once; the lookup is already null before the next step.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("r"), nullptr);
    engine->Step();
    auto* remade = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver>("r");
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->shown.size(), 0u);

    // A destroyed parent is made again, with new receivers under it.
    ff::Destroy(NativeProxyUtility::NativeProxyParent());
    // The lookup below is made only after a step, so the destruction of the parent and its
    // children has gone through.
    engine->Step();
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("r"), nullptr);
    auto* underNewParent = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver>("r");
    ASSERT_NE(underNewParent, nullptr);
    EXPECT_EQ(underNewParent->gameObject()->parent(), NativeProxyUtility::NativeProxyParent());
}

TEST_F(NativeProxyUtilityTest, JavaMessagesReachEveryReceiverComponentOnTheMainThreadInTheFrame) {
    auto* banner = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver, ClickCounter>(
        "core_CrossPromo_banners");
    std::thread java([] {
        ff::android::ReceiverMessages::Send("core_CrossPromo_banners", "OnBannerShown", "b1");
        ff::android::ReceiverMessages::Send("core_CrossPromo_banners", "OnBannerShown", "b2");
    });
    // Joining first ensures both messages were sent before the check below, so an empty list means
    // they are waiting, not that they came late.
    java.join();
    EXPECT_TRUE(banner->shown.empty());
    engine->Step();
    // One step delivers everything queued, in the order sent.
    EXPECT_EQ(banner->shown, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(banner->GetComponent<ClickCounter>()->shownToo, 2);
}

TEST_F(NativeProxyUtilityTest, UnknownReceiversOperationsAndFailingOperationsAreLoggedNotFatal) {
    auto* banner =
        NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver>("core_CrossPromo_banners");
    struct Case {
        const char* receiver;
        const char* operation;
        std::vector<std::string> logged;
    };
    // Three ways to fail: no object of that name, an object without the operation, and an
    // operation that throws.
    const Case cases[] = {
        {"nobody", "OnBannerShown", {"unknown receiver 'nobody'", "OnBannerShown"}},
        {"core_CrossPromo_banners", "OnBannerOverriden", {"has no operation 'OnBannerOverriden'"}},
        {"core_CrossPromo_banners", "OnBannerClicked", {"failed in 'OnBannerClicked'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        ff::android::ReceiverMessages::Send(c.receiver, c.operation, "id");
        engine->Step();
        int matches = 0;
        for (auto& line : log.Lines()) {
            bool all = true;
            // Every part must occur in the same log line; parts spread over two lines do not
            // match.
            for (auto& part : c.logged) all = all && line.message.find(part) != std::string::npos;
            matches += all;
        }
        // The log keeps lines from earlier rows, but each row looks for different text, so exactly
        // one line may match.
        EXPECT_EQ(matches, 1);
    }
    // The message for "nobody" must not land on the receiver that does exist.
    EXPECT_TRUE(banner->shown.empty());
}

TEST_F(NativeProxyUtilityTest, AnOperationMayRemoveItsOwnReceiver) {
    auto* banner = NativeProxyUtility::GetOrAddNativeProxy<BannerReceiver, ClickCounter>("b");
    NativeProxyUtility::Deliver("b", "OnBannerUnloaded", "x");
    // Read before the step, while the removed component can still be reached through this pointer;
    // do not use banner after Step.
    EXPECT_EQ(banner->unloaded, std::vector<std::string>{"x"});
    NativeProxyUtility::Deliver("b", "OnBannerShown", "late");  // removed: unknown from now on
    engine->Step();
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerReceiver>("b"), nullptr);
    // Only the late message is reported as unknown; the one that removed the receiver was handled
    // normally.
    EXPECT_EQ(log.Count({"unknown receiver 'b'"}), 1);
}

}  // namespace
}  // namespace Orvane
