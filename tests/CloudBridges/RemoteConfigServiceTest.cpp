/*
 * Follows remote-config answers from the Java listener to the service's table and events. The
 * fixture starts the service against a scripted Java object and records each success or failure
 * event as a string. A callback is invoked on a separate thread, where the list is read; the
 * result is queued, and the table and events change when the main thread pumps. The tests
 * therefore look at the state before and after Pump, and also cover unreadable answers, a stopped
 * service and an absent Java object.
 */
#include "CloudBridges/AndroidRemoteConfigService.h"

#include "CloudBridges/CloudBridgesFixture.h"
#include "Platform/Android/JavaClassNames.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;
using ff::test::FakeJavaObject;
using ff::test::RecordingJavaBridge;

class RemoteConfigServiceTest : public CloudBridgesTest {
  protected:
    // The getInstance answer must be scripted before Initialize, which fetches the object.
    // Subscribing afterwards misses nothing, as no listener callback has been invoked yet.
    void SetUp() override {
        CloudBridgesTest::SetUp();
        remoteObject = RecordingJavaBridge::Object(std::string(JavaNames::RemoteConfigClass));
        java.bridge->AnswerValue(std::string(JavaNames::RemoteConfigClass), "getInstance",
                                 ff::android::JavaObjectRef(remoteObject));
        service = std::make_shared<AndroidRemoteConfigService>();
        Core::RegisterService(service);
        Core::Initialize();
        connections.push_back(service->RemoteConfigLoadingSucceeded().Subscribe(
            [this](const RemoteConfigTable& table) {
                // The table size is part of the string, so a test can tell successive fetches
                // apart: two entries give "succeeded:2".
                events.push_back("succeeded:" + std::to_string(table.size()));
                EXPECT_TRUE(ff::MainThread::IsMainThread());
            }));
        connections.push_back(service->RemoteConfigLoadingFailed().Subscribe([this] {
            events.push_back("failed");
            EXPECT_TRUE(ff::MainThread::IsMainThread());
        }));
    }

    // Scripts what "getRemoteConfigs" answers.
    void Serve(std::vector<std::pair<std::string, std::string>> entries) {
        // Builds the Java list of key/value records. The vector keeps order and allows repeated
        // keys, which a map could not express. A later call replaces the earlier answer.
        std::vector<ff::android::JavaObjectRef> items;
        for (auto& [key, value] : entries)
            items.push_back(RecordingJavaBridge::Record(
                std::string(JavaNames::RemoteConfigValueClass), {{"key", key}, {"value", value}}));
        java.bridge->AnswerValue(std::string(JavaNames::RemoteConfigClass), "getRemoteConfigs",
                                 ff::android::JavaObjectRef(RecordingJavaBridge::List(items)));
    }
    // The Java side answers a fetch with `callback` on its own thread; then a frame pumps.
    void AnswerFetch(const char* callback) {
        auto listener = RegisteredListener();
        ASSERT_NE(listener, nullptr);
        // On return the callback has run on its own thread, but its effect is still queued:
        // callers pump the main thread to see it.
        OnJavaThread([&] { listener->Invoke(callback, {}); });
    }

    std::shared_ptr<FakeJavaObject> remoteObject;
    std::shared_ptr<AndroidRemoteConfigService> service;
    std::vector<std::string> events;
    std::vector<ff::Connection> connections;
};

TEST_F(RemoteConfigServiceTest, InitializeGetsTheObjectRegistersItsListenerAndAsksFor3600) {
    auto calls = java.bridge->Calls();
    // These calls were all made by SetUp, in the order the service needs: get the object, register
    // the listener, then initialize, so that the listener is in place before an answer can come.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "static");
    EXPECT_EQ(calls[0].className, JavaNames::RemoteConfigClass);
    EXPECT_EQ(calls[0].member, "getInstance");
    EXPECT_TRUE(calls[0].args.empty());
    EXPECT_EQ(calls[1].kind, "call");
    EXPECT_EQ(calls[1].object, remoteObject);
    EXPECT_EQ(calls[1].member, "setListener");
    ASSERT_NE(RegisteredListener(), nullptr);
    EXPECT_EQ(RegisteredListener()->InterfaceName(), JavaNames::RemoteConfigListener);
    EXPECT_EQ(calls[2].member, "initialize");
    EXPECT_EQ(calls[2].args, (JavaArgs{int32_t{3600}}));

    service->FetchRemoteConfig();
    auto fetch = java.bridge->CallsOf("fetch");
    ASSERT_EQ(fetch.size(), 1u);
    EXPECT_EQ(fetch[0].object, remoteObject);
    EXPECT_TRUE(fetch[0].args.empty());
    EXPECT_EQ(log.Count({"AndroidRemoteConfigService FetchRemoteConfig."}), 1);
}

TEST_F(RemoteConfigServiceTest, InitializedCallbackFromTheJavaThreadIsRaisedOnTheMainThread) {
    int raised = 0;
    auto c = service->RemoteConfigInitializedSuccessful().Subscribe([&] {
        EXPECT_TRUE(ff::MainThread::IsMainThread());
        ++raised;
    });
    // Despite the helper's name, it can deliver whichever listener callback it is given.
    AnswerFetch("OnInitializeSucceeded");
    // The callback has finished on the Java thread, yet neither the flag nor the event changes
    // until the pump below.
    EXPECT_FALSE(service->IsRemoteConfigInitialized());
    EXPECT_EQ(raised, 0);
    ff::MainThread::Pump();
    EXPECT_TRUE(service->IsRemoteConfigInitialized());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(
        log.Count({"AndroidRemoteConfigService OnCloudvexRemoteConfigInitializedSuccessful."}), 1);
}

TEST_F(RemoteConfigServiceTest, AFetchReadsTheListOnTheJavaThreadAndSwapsTheTableOnTheMainThread) {
    EXPECT_FALSE(service->IsRemoteConfigLoaded());
    Serve({{"interstitial_interval", "30"}, {"ads_enabled", "1"}});
    AnswerFetch("OnFetchSucceeded");
    // Read on the Java thread: size, each element and its two fields.
    EXPECT_EQ(Members("call", "java.util.ArrayList"),
              (std::vector<std::string>{"size", "get", "get"}));
    // The second get asks for index 1, so the list is walked by position from 0.
    EXPECT_EQ(java.bridge->CallsOf("get")[1].args, (JavaArgs{int32_t{1}}));
    EXPECT_EQ(Members("field", JavaNames::RemoteConfigValueClass),
              (std::vector<std::string>{"key", "value", "key", "value"}));
    EXPECT_TRUE(service->RemoteConfig().empty());  // the main thread has not run yet

    ff::MainThread::Pump();
    EXPECT_EQ(service->RemoteConfig(),
              (RemoteConfigTable{{"interstitial_interval", "30"}, {"ads_enabled", "1"}}));
    EXPECT_TRUE(service->IsRemoteConfigLoaded());
    // One event for the whole table, not one per entry.
    EXPECT_EQ(events, std::vector<std::string>{"succeeded:2"});
    for (const char* step :
         {"OnFetchSucceeded.", "GetRemoteConfigData.", "OnCloudvexRemoteConfigFetchedSuccessful."})
        EXPECT_EQ(log.Count({"AndroidRemoteConfigService", step}), 1) << step;

    // Every successful fetch replaces the whole table; an empty one leaves nothing loaded.
    Serve({{"ads_enabled", "0"}});
    AnswerFetch("OnFetchSucceeded");
    ff::MainThread::Pump();
    EXPECT_EQ(service->RemoteConfig(), (RemoteConfigTable{{"ads_enabled", "0"}}));
    Serve({});
    AnswerFetch("OnFetchSucceeded");
    ff::MainThread::Pump();
    // The empty fetch still counts as a success and raises "succeeded:0", but IsRemoteConfigLoaded
    // goes back to false.
    EXPECT_FALSE(service->IsRemoteConfigLoaded());
    EXPECT_EQ(events, (std::vector<std::string>{"succeeded:2", "succeeded:1", "succeeded:0"}));
}

TEST_F(RemoteConfigServiceTest, FailedOrUnreadableFetchesKeepTheTableAndRaiseTheFailure) {
    // Loads a known table first, so that the cases below can show it is left untouched.
    Serve({{"a", "1"}});
    AnswerFetch("OnFetchSucceeded");
    ff::MainThread::Pump();
    events.clear();

    struct Case {
        const char* name;
        // Sets up what Java answers, just before the callback is delivered.
        std::function<void()> script;
        const char* callback;
        const char* logged;
    };
    const Case cases[] = {
        {"Java reports failure", [] {}, "OnFetchFailed", "OnCloudvexRemoteConfigFetchFailed"},
        {"repeated key",
         [&] {
             // One repeated key rejects the entire answer: neither the first 'b' nor the valid 'c'
             // may reach the table.
             Serve({{"b", "1"}, {"b", "2"}, {"c", "3"}});
         },
         "OnFetchSucceeded", "repeats the key 'b'"},
        {"no list",
         [&] {
             // An empty value stands for Java returning no list.
             java.bridge->AnswerValue(std::string(JavaNames::RemoteConfigClass), "getRemoteConfigs",
                                      JavaValue{});
         },
         "OnFetchSucceeded", "answered no list"},
        {"element without text value",
         [&] {
             // The value is an int instead of text, and the log has to point at the entry by its
             // index, 0.
             auto item = RecordingJavaBridge::Record("x", {{"key", "k"}, {"value", int32_t{1}}});
             java.bridge->AnswerValue(
                 std::string(JavaNames::RemoteConfigClass), "getRemoteConfigs",
                 ff::android::JavaObjectRef(RecordingJavaBridge::List({item})));
         },
         "OnFetchSucceeded", "entry 0 has no text key and value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The script runs before the callback, since the list is read while the callback is being
        // handled.
        c.script();
        AnswerFetch(c.callback);
        ff::MainThread::Pump();
        EXPECT_EQ(events, std::vector<std::string>{"failed"});
        EXPECT_EQ(service->RemoteConfig(), (RemoteConfigTable{{"a", "1"}}));
        // The log is not cleared between rows, so each row looks for a text of its own and expects
        // it once.
        EXPECT_EQ(log.Count({c.logged}), 1);
    }
}

// Covers both kinds of late answer: one queued before the stop but not yet pumped, and two that
// arrive after it.
TEST_F(RemoteConfigServiceTest, AnswersAfterDeinitializeReachNobody) {
    // Held by the test, as the Java side could still hold the listener after the service has
    // stopped.
    auto listener = RegisteredListener();
    Serve({{"a", "1"}});
    OnJavaThread([&] { listener->Invoke("OnInitializeSucceeded", {}); });
    Core::Deinitialize();
    OnJavaThread([&] {
        listener->Invoke("OnFetchSucceeded", {});
        listener->Invoke("OnFetchFailed", {});
    });
    // Gives leftover queued work its chance to run; neither the state nor the events may change.
    ff::MainThread::Pump();
    EXPECT_FALSE(service->IsRemoteConfigInitialized());
    EXPECT_TRUE(service->RemoteConfig().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(RemoteConfigServiceTest, WithoutTheJavaObjectAFetchFailsVisiblyInsteadOfNeverAnswering) {
    // Removes the service that SetUp started with a working object, so that the new one starts
    // with getInstance answering nothing.
    Core::ShutDown(true);
    java.bridge->AnswerValue(std::string(JavaNames::RemoteConfigClass), "getInstance", JavaValue{});
    auto orphan = std::make_shared<AndroidRemoteConfigService>();
    Core::RegisterService(orphan);
    Core::Initialize();
    int failed = 0;
    auto c = orphan->RemoteConfigLoadingFailed().Subscribe([&] { ++failed; });
    orphan->FetchRemoteConfig();
    // The failure is not raised inside FetchRemoteConfig but queued for the next pump, the same
    // way a real answer arrives.
    EXPECT_EQ(failed, 0);
    ff::MainThread::Pump();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(log.Count({"could not get the Java remote-config object"}), 1);
}

}  // namespace
}  // namespace Orvane::test
