// The bridges across threads: Java callbacks and events from worker threads while the main
// thread reads and pumps, and the services end to end over the desktop stand-ins.

#include <atomic>
#include <set>

#include "CloudBridges/CloudBridgesFixture.h"
#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JavaClassNames.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;
using ff::test::RecordingJavaBridge;

// Looks for torn tables: a Java thread reports fetch after fetch while the main thread pumps and
// reads. Table contents are chosen so that a mix of two answers would be visible.
TEST_F(CloudBridgesTest, TablesFetchedOnTheJavaThreadAreSwappedWholeOnTheMainThread) {
    // The base fixture scripts no Java objects, so getInstance has to be answered here before the
    // service starts.
    auto remoteObject = RecordingJavaBridge::Object(std::string(JavaNames::RemoteConfigClass));
    java.bridge->AnswerValue(std::string(JavaNames::RemoteConfigClass), "getInstance",
                             ff::android::JavaObjectRef(remoteObject));
    // Each fetch answers a table of n entries, all with the value n.
    std::atomic<int> served{0};
    // Runs each time the service asks for the table, which happens on the thread that invoked the
    // listener; hence the atomic counter.
    java.bridge->Script(
        std::string(JavaNames::RemoteConfigClass), "getRemoteConfigs", [&](const JavaArgs&) {
            // The sizes cycle through 2, 3, 4, 5, 1, so successive tables differ. The first call
            // has served = 1 and gives 1 % 5 + 1 = 2 entries, k0 and k1, both with the value "2".
            int n = ++served % 5 + 1;
            std::vector<ff::android::JavaObjectRef> items;
            for (int i = 0; i < n; ++i)
                items.push_back(RecordingJavaBridge::Record(
                    "entry", {{"key", "k" + std::to_string(i)}, {"value", std::to_string(n)}}));
            return JavaValue{ff::android::JavaObjectRef(RecordingJavaBridge::List(items))};
        });
    auto service = std::make_shared<AndroidRemoteConfigService>();
    Core::RegisterService(service);
    Core::Initialize();
    auto listener = RegisteredListener();
    // A plain int is enough, because the success event is raised by Pump on the main thread, which
    // is also the thread that reads it.
    int succeeded = 0;
    auto c = service->RemoteConfigLoadingSucceeded().Subscribe(
        [&](const RemoteConfigTable&) { ++succeeded; });

    constexpr int Answers = 200;
    std::thread javaSide([&] {
        for (int i = 0; i < Answers; ++i) listener->Invoke("OnFetchSucceeded", {});
    });
    bool consistent = true;
    // Pumping while the Java thread is still running is what makes the two sides overlap. The loop
    // ends once all 200 answers have been raised, so a lost one would keep it spinning.
    while (succeeded < Answers) {
        ff::MainThread::Pump();
        const RemoteConfigTable& table = service->RemoteConfig();
        // A whole table has values equal to its own size. Three entries holding "5" would mean
        // that parts of two answers were mixed.
        for (const auto& [key, value] : table)
            consistent = consistent && value == std::to_string(table.size());
    }
    javaSide.join();
    EXPECT_TRUE(consistent);
    EXPECT_EQ(succeeded, Answers);
}

// Restarts the service under load. An event may be sent or be dropped with a warning, but it must
// not be sent twice or vanish silently.
TEST_F(CloudBridgesTest, EventsFromSeveralThreadsAreEachSentOnceWhileTheServiceRestarts) {
    java.bridge->AnswerValue(std::string(JavaNames::AnalyticsClass), "getInstance",
                             ff::android::JavaObjectRef(RecordingJavaBridge::Object(
                                 std::string(JavaNames::AnalyticsClass))));
    // Answered before the start so that no event is held for consent; that leaves sent and dropped
    // as the two outcomes to count.
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto service = std::make_shared<AndroidAnalyticsService>();
    Core::RegisterService(service);
    Core::Initialize();

    constexpr int Threads = 4, PerThread = 250;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t)
        senders.emplace_back([&, t] {
            // Names are unique across threads: thread 2 with i = 5 sends "e505", and thread 3
            // starts at "e750".
            for (int i = 0; i < PerThread; ++i)
                service->LogEvent("e" + std::to_string(t * PerThread + i));
        });
    // An event that arrives between Deinitialize and the next Initialize meets a stopped service
    // and is dropped with a warning.
    for (int i = 0; i < 20; ++i) {  // stops and starts while the senders run
        Core::Deinitialize();
        Core::Initialize();
    }
    // Joined before counting, so that no sender is still adding calls or warnings.
    for (auto& sender : senders) sender.join();

    std::set<std::string> names;
    // insert().second is false for a name already in the set, which would reveal an event sent
    // twice.
    for (auto& call : java.bridge->CallsOf("logEvent"))
        EXPECT_TRUE(names.insert(std::get<std::string>(call.args.at(0))).second);
    int dropped = log.Count({"is not initialized;", "was not sent"});
    // Accounts for all 4 * 250 = 1000 events; for example, 990 sent and 10 warned about.
    EXPECT_EQ(static_cast<int>(names.size()) + dropped, Threads * PerThread);
}

// Senders on several threads while the player answers on another: every event goes out once,
// none of them before the consent.
TEST_F(CloudBridgesTest, EventsFromSeveralThreadsWhileTheConsentIsAnsweredGoOutOnceAfterIt) {
    java.bridge->AnswerValue(std::string(JavaNames::AnalyticsClass), "getInstance",
                             ff::android::JavaObjectRef(RecordingJavaBridge::Object(
                                 std::string(JavaNames::AnalyticsClass))));
    auto service = std::make_shared<AndroidAnalyticsService>();
    Core::RegisterService(service);
    Core::Initialize();

    // 800 events in total, below the 1000 the service holds, so none is dropped even if all of
    // them arrive before the answer.
    constexpr int Threads = 4, PerThread = 200;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                service->LogEvent("e" + std::to_string(t * PerThread + i));
        });
    // Runs alongside the senders, so some events may be held and then released while others arrive
    // during or after the release.
    std::thread player(
        [&] { consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted); });
    for (auto& sender : senders) sender.join();
    player.join();

    std::set<std::string> names;
    // Starts as false, so a run in which setConsent was never called fails as well.
    bool consentFirst = false;
    for (auto& call : java.bridge->Calls()) {
        // Calls are walked in recorded order; a logEvent seen earlier would have filled `names`
        // and made this false.
        if (call.member == "setConsent") consentFirst = names.empty();
        if (call.member != "logEvent") continue;
        EXPECT_TRUE(names.insert(std::get<std::string>(call.args.at(0))).second);
    }
    EXPECT_TRUE(consentFirst);
    EXPECT_EQ(static_cast<int>(names.size()), Threads * PerThread);
}

TEST_F(CloudBridgesTest, OverTheDesktopStandInsTheServicesHonourRemoteConfigAndWriteAnalytics) {
    ff::test::TempDataDir data;
    // The interval is a JSON number here but is expected as the text "45" below, since the table
    // holds strings.
    data.Write("remote_config.json", R"({"ads_enabled": "1", "interval": 45})");
    auto bridge = std::make_shared<ff::android::DesktopJavaBridge>(
        ff::android::DesktopJavaOptions{.answerDelay = std::chrono::milliseconds(2),
                                        .dataDir = data.path(),
                                        .publishedRemoteConfig = {}});
    // Replaces the fixture's recording fake, so from here on calls are carried out by the desktop
    // bridge and leave files in `data`.
    ff::android::Java::SetBridge(bridge);
    // Frames as the program runs them: the Java side's clock moves on, then the queue is pumped.
    auto framesUntil = [&](const std::function<bool()>& done) {
        // Allows at most 60 frames, one second on the bridge's clock, so a missing answer fails
        // the test instead of hanging it. The 2 ms answer delay is shorter than one frame of about
        // 16.7 ms.
        for (int frame = 0; frame < 60 && !done(); ++frame) {
            bridge->AdvanceClock(1.0 / 60);
            ff::MainThread::Pump();
        }
        return done();
    };
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    CloudBridges::RegisterServices();
    Core::Initialize();
    auto remote = Core::GetService<IRemoteConfigService>();
    auto analytics = Core::GetService<IAnalyticsService>();
    auto crash = Core::GetService<ICrashReportService>();
    ASSERT_TRUE(remote && analytics && crash);

    // Initialization is answered later as well, so the fetch waits for it.
    ASSERT_TRUE(framesUntil([&] { return remote->IsRemoteConfigInitialized(); }));
    remote->FetchRemoteConfig();
    ASSERT_TRUE(framesUntil([&] { return remote->IsRemoteConfigLoaded(); }));
    EXPECT_EQ(remote->RemoteConfig(),
              (RemoteConfigTable{{"ads_enabled", "1"}, {"interval", "45"}}));
    EXPECT_TRUE(framesUntil([&] { return !analytics->AppInstanceId().empty(); }));

    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&, t] {
            // Level ids are 0-19, 100-119 and 200-219, which makes 60 distinct numbers for the set
            // below.
            for (int i = 0; i < 20; ++i)
                analytics->LogEvent("level_start", {{"level_id", int32_t{t * 100 + i}}});
        });
    // The senders must be finished before the denial, or some of their events would come after it
    // and be missing from the file.
    for (auto& sender : senders) sender.join();
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    analytics->LogEvent("after_denial");
    crash->LogMessage("after_denial");

    auto records = ff::test::ReadJsonLines(data.File("analytics.jsonl"));
    std::set<int> levels;
    for (auto& record : records)
        if (record["type"] == "event") levels.insert(record["params"]["level_id"].get<int>());
    EXPECT_EQ(levels.size(), 60u);
    // The consent line being last shows that "after_denial" wrote nothing behind it. The
    // crash-report file is checked in the same way below.
    EXPECT_EQ(records.back()["type"], "consent");
    EXPECT_EQ(records.back()["granted"], false);
    auto crashRecords = ff::test::ReadJsonLines(data.File("crash_reports.jsonl"));
    ASSERT_FALSE(crashRecords.empty());
    EXPECT_EQ(crashRecords.back()["type"], "collection");
    EXPECT_EQ(crashRecords.back()["enabled"], false);
    // Stops the services while `data` and the local bridge still exist; TearDown would come after
    // both have gone out of scope.
    Core::ShutDown(true);
}

}  // namespace
}  // namespace Orvane::test
