/*
 * Runs the Android analytics service against a recording Java bridge and compares the calls that
 * reach Java, in order, with those expected. A test usually sets the analytics consent, starts the
 * core with the service registered, clears the recording and then sends. When consent is set
 * matters: answered before the start, sends go out at once; answered later, they are held until
 * the answer releases or discards them. Consent, settings, bridge and log are shared through the
 * base fixture. The parameterised suite also runs the crash report service, which must follow the
 * same consent.
 */
#include "CloudBridges/AndroidAnalyticsService.h"

#include "CloudBridges/CloudBridgesFixture.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Storage/Directories.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;
using ff::test::RecordingJavaBridge;

class AnalyticsServiceTest : public CloudBridgesTest {
  protected:
    void SetUp() override {
        CloudBridgesTest::SetUp();
        analyticsObject = RecordingJavaBridge::Object(std::string(JavaNames::AnalyticsClass));
        // Must be answered before Start, because the service asks for the instance while it
        // initialises and makes its listener and instance id calls on it.
        java.bridge->AnswerValue(std::string(JavaNames::AnalyticsClass), "getInstance",
                                 ff::android::JavaObjectRef(analyticsObject));
    }
    // The service is registered before the core starts, so Core::Initialize is what initialises
    // it. By the time this returns, the recording already holds the calls of the start, which is
    // why tests clear it before counting their own.
    std::shared_ptr<AndroidAnalyticsService> Start() {
        auto service = std::make_shared<AndroidAnalyticsService>();
        Core::RegisterService(service);
        Core::Initialize();
        return service;
    }
    // CallsOf selects by member name alone, so the kind and class of each call are checked here
    // before its arguments are collected.
    std::vector<JavaArgs> ConsentCalls() {
        std::vector<JavaArgs> out;
        for (auto& call : java.bridge->CallsOf("setConsent")) {
            EXPECT_EQ(call.kind, "static");
            EXPECT_EQ(call.className, JavaNames::AnalyticsClass);
            out.push_back(call.args);
        }
        return out;
    }
    std::shared_ptr<ff::test::FakeJavaObject> analyticsObject;
};

TEST_F(AnalyticsServiceTest, InitializeRegistersTheListenerAndAsksForTheInstanceId) {
    // Granted before the start, so setConsent already belongs to the start and appears right after
    // getInstance below.
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto service = Start();
    EXPECT_EQ(Members("static", JavaNames::AnalyticsClass),
              (std::vector<std::string>{"getInstance", "setConsent"}));
    // The listener has to be set before the id is requested, because the id comes back through
    // that listener.
    EXPECT_EQ(Members("call", JavaNames::AnalyticsClass),
              (std::vector<std::string>{"setListener", "getAppInstanceId"}));
    auto listener = RegisteredListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->InterfaceName(), JavaNames::AnalyticsListener);

    EXPECT_EQ(service->AppInstanceId(), "");
    OnJavaThread([&] { listener->Invoke("AppInstanceIdReceived", {"f00d"}); });
    EXPECT_EQ(service->AppInstanceId(), "f00d");
    // The callback takes a string. An int matches no overload, so it is logged with the signature
    // it was called with, and the id received earlier stays.
    OnJavaThread([&] { listener->Invoke("AppInstanceIdReceived", {int32_t{3}}); });
    EXPECT_EQ(service->AppInstanceId(), "f00d");
    EXPECT_EQ(log.Count({"AndroidAnalyticsListener has no callback AppInstanceIdReceived(int)"}),
              1);
}

TEST_F(AnalyticsServiceTest, EventsUserIdAndPropertiesAreOneStaticCallEach) {
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto service = Start();
    java.bridge->ClearCalls();
    service->LogEvent("level_start");
    service->SetUserId("player-1");
    service->SetUserPropertyString("cohort", "b");
    auto calls = java.bridge->Calls();
    // An ASSERT, because the indexing below needs exactly three entries.
    ASSERT_EQ(calls.size(), 3u);
    for (auto& call : calls) {
        EXPECT_EQ(call.kind, "static");
        EXPECT_EQ(call.className, JavaNames::AnalyticsClass);
    }
    EXPECT_EQ(calls[0].member, "logEvent");
    EXPECT_EQ(calls[0].args, (JavaArgs{"level_start"}));
    EXPECT_EQ(calls[1].member, "setUserId");
    EXPECT_EQ(calls[1].args, (JavaArgs{"player-1"}));
    EXPECT_EQ(calls[2].member, "setUserProperty");
    EXPECT_EQ(calls[2].args, (JavaArgs{"cohort", "b"}));
}

TEST_F(AnalyticsServiceTest, ParametersArePutIntoABundleByTheirKind) {
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto service = Start();
    java.bridge->ClearCalls();
    // One value of each kind. 1 shifted left by 40 does not fit into 32 bits, so a long sent
    // through putInt would lose its value.
    service->LogEvent("level_complete", {{"b", true},
                                         {"i", int32_t{7}},
                                         {"l", int64_t{1} << 40},
                                         {"f", 0.5f},
                                         {"d", 0.25},
                                         {"s", std::string("robot")}});
    auto calls = java.bridge->Calls();
    // One constructor call, six puts and the final logEvent.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].kind, "new");
    EXPECT_EQ(calls[0].className, JavaNames::BundleClass);
    struct Put {
        const char* method;
        JavaArgs args;
    };
    // The puts are expected in key order b, d, f, i, l, s, not in the order b, i, l, f, d, s in
    // which they were passed.
    const Put puts[] = {{"putBoolean", {"b", true}},
                        {"putDouble", {"d", 0.25}},
                        {"putFloat", {"f", 0.5f}},
                        {"putInt", {"i", int32_t{7}}},
                        {"putLong", {"l", int64_t{1} << 40}},
                        {"putString", {"s", "robot"}}};
    // Offset by one because calls[0] is the creation of the bundle.
    for (size_t i = 0; i < std::size(puts); ++i) {
        SCOPED_TRACE(puts[i].method);
        EXPECT_EQ(calls[1 + i].member, puts[i].method);
        EXPECT_EQ(calls[1 + i].args, puts[i].args);
    }
    EXPECT_EQ(calls[7].member, "logEvent");
    ASSERT_EQ(calls[7].args.size(), 2u);
    EXPECT_EQ(calls[7].args[0], JavaValue{"level_complete"});
    // The bundle that was filled is the one sent.
    EXPECT_EQ(ff::android::JavaAsObject(calls[7].args[1]), calls[1].object);
}

// The service is built directly and never registered, so nothing initialises it. Sends made in
// this state are dropped with a warning, unlike those made after the start, which wait for
// consent.
TEST_F(AnalyticsServiceTest, CallsBeforeInitializeAreDroppedWithAWarning) {
    AndroidAnalyticsService service;
    service.LogEvent("early");
    EXPECT_TRUE(java.bridge->Calls().empty());
    EXPECT_EQ(log.Count({"AndroidAnalyticsService is not initialized; early was not sent."}), 1);
}

TEST_F(AnalyticsServiceTest, OnceOnlyEventsAreMarkedFirstAndSurviveARestartOfTheStore) {
    ff::test::TempDataDir data;
    std::string path = data.File("settings.db");
    // The old backend is released before the same path is opened again, so what is read afterwards
    // comes from the file. The ASSERT leaves only this lambda.
    auto reopen = [&] {
        ff::Settings::UseBackend(nullptr);  // closes the file, as a quit would
        std::string error;
        auto backend = ff::OpenSqliteSettings(path, &error);
        ASSERT_NE(backend, nullptr) << error;
        ff::Settings::UseBackend(std::move(backend));
    };
    // The file store has to be in place before the service runs, so that the marks it writes land
    // in the file.
    reopen();
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto service = Start();
    java.bridge->ClearCalls();
    service->LogEventOnce("tutorial_done");
    // The mark's key is the event name between "event_" and "_tracked".
    EXPECT_EQ(ff::Settings::GetInt("event_tutorial_done_tracked"), 1);
    service->LogEventOnce("tutorial_done");
    EXPECT_EQ(java.bridge->CallsOf("logEvent").size(), 1u);

    reopen();  // the program starts again on the same file
    service->LogEventOnce("tutorial_done");
    EXPECT_EQ(java.bridge->CallsOf("logEvent").size(), 1u);

    ff::Settings::SetInt("event_other_tracked", 5);  // any non-zero mark counts
    service->LogEventOnce("other");
    EXPECT_EQ(java.bridge->CallsOf("logEvent").size(), 1u);

    // The same service object sends again once the store is empty, so the mark is kept in the
    // settings alone and not remembered by the service.
    ff::Settings::DeleteAll();  // a cleared store sends it again
    service->LogEventOnce("tutorial_done");
    auto sent = java.bridge->CallsOf("logEvent");
    // One send from the beginning and one after the clearing; "other" never went out because of
    // its mark.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].args, (JavaArgs{"tutorial_done"}));
    // Closes the database before the temporary folder holding it is destroyed at the end of this
    // body.
    ff::Settings::UseBackend(nullptr);
}

// Sends made before the player answers the analytics consent wait for the answer: all of them,
// in order and after the consent itself, when it is granted; none when it is denied.
TEST_F(AnalyticsServiceTest, SendsBeforeTheConsentAnswerWaitForIt) {
    struct Case {
        const char* name;
        ConsentStatus answer;
        std::vector<std::string> expected;  // static calls after the start, in order
    } cases[] = {
        {"granted",
         ConsentStatus::Granted,
         {"setConsent", "logEvent level_start", "logEvent no_tablet", "setUserProperty ad_network",
          "logEvent after"}},
        {"denied", ConsentStatus::Denied, {"setConsent", "logEvent after"}},
    };
    // Both cases share one test object, so each resets the fixture by hand. The framework's own
    // SetUp comes before the loop and its TearDown after it, so the calls stay paired.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto service = Start();
        java.bridge->ClearCalls();
        service->LogEvent("level_start", {{"level_id", int32_t{0}}});
        service->LogEventOnce("no_tablet");
        service->SetUserPropertyString("ad_network", "organic");
        EXPECT_TRUE(Members("static", JavaNames::AnalyticsClass).empty()) << "nothing before";
        // A held once-only event must not be marked yet: if the answer is a denial it is
        // discarded, and a mark would then block it for good.
        EXPECT_EQ(ff::Settings::GetInt("event_no_tablet_tracked"), 0) << "marked only when sent";

        // The held sends go out within this call, which is why "after" comes last in the granted
        // case. In the denied case they are gone, but "after" still reaches Java: a denial
        // discards what was held and does not stop later sends.
        consent->SetConsentStatus(ConsentType::Analytics, c.answer);
        service->LogEvent("after");
        std::vector<std::string> sent;
        for (auto& call : java.bridge->Calls()) {
            // Leaves out the creation of the bundle for level_start's parameter, which is recorded
            // as a "new" call.
            if (call.kind != "static") continue;
            std::string line = call.member;
            // The first argument of setConsent is a bool, and std::get for a string would throw on
            // it.
            if (call.member != "setConsent") line += " " + std::get<std::string>(call.args.at(0));
            sent.push_back(line);
        }
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(ff::Settings::GetInt("event_no_tablet_tracked"),
                  c.answer == ConsentStatus::Granted ? 1 : 0);
    }
}

TEST_F(AnalyticsServiceTest, AnAnswerKnownAtStartHoldsNothingAndTheWaitIsBounded) {
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto granted = Start();
    java.bridge->ClearCalls();
    granted->LogEvent("at_once");
    EXPECT_EQ(java.bridge->CallsOf("logEvent").size(), 1u);

    // Resets the fixture so that the second half begins with the consent unanswered.
    TearDown();
    SetUp();
    auto waiting = Start();
    // Five more than the limit: with 1000 places, 1005 events are sent, the last five find no
    // room, and the warning is logged once rather than five times. The text below spells out 1000,
    // so it has to change together with MaxHeld.
    for (size_t i = 0; i < AndroidAnalyticsService::MaxHeld + 5; ++i) waiting->LogEvent("e");
    EXPECT_EQ(log.Count({"holds 1000 sends waiting for the analytics consent"}), 1);
    java.bridge->ClearCalls();
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    // Exactly the limit comes through, so the surplus was dropped and not queued elsewhere.
    EXPECT_EQ(java.bridge->CallsOf("logEvent").size(), AndroidAnalyticsService::MaxHeld);
}

// Consent at start, then changes during the run; each row lists what reaches "setConsent".
struct ConsentCase {
    const char* name;
    // In the rows 0 stands for Unknown, 1 for Granted and 2 for Denied.
    int storedAtStart;  // -1 = absent (Unknown until the player answers)
    std::vector<std::pair<ConsentType, ConsentStatus>> changes;
    // The same list is expected from the analytics and from the crash report service.
    std::vector<bool> sent;
};

class ConsentFollowingTest : public AnalyticsServiceTest,
                             public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentFollowingTest, AnalyticsAndCrashCollectionFollowEveryAnalyticsConsentChange) {
    const ConsentCase& c = GetParam();
    // Written straight into the store under the consent data's own key, so the services find it at
    // their start as an answer from an earlier run. For -1 the key is left absent.
    std::string key = SettingsStoreConsentStatusData::StatusKey(ConsentType::Analytics);
    if (c.storedAtStart >= 0) ff::Settings::SetInt(key, c.storedAtStart);
    Start();
    auto crash = std::make_shared<AndroidCrashReportService>();
    Core::RegisterService(crash);  // the core is up: starts at once
    // The changes come after both services are up, so each has already sent whatever the stored
    // status called for.
    for (auto [type, status] : c.changes) consent->SetConsentStatus(type, status);

    std::vector<bool> consentSent, collectionSent;
    for (auto& call : java.bridge->CallsOf("setConsent"))
        consentSent.push_back(std::get<bool>(call.args.at(0)));
    for (auto& call : java.bridge->CallsOf("setCollectionEnabled")) {
        EXPECT_EQ(call.className, JavaNames::CrashReportsClass);
        collectionSent.push_back(std::get<bool>(call.args.at(0)));
    }
    EXPECT_EQ(consentSent, c.sent);
    EXPECT_EQ(collectionSent, c.sent);
}

// What is sent follows the analytics status only. Granting Profiling sends nothing, and neither
// does a return to Unknown. In the mask row the stored denial sends false, and the two grants
// after it together send a single true, so repeating a status adds no call.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentFollowingTest,
    ::testing::Values(
        ConsentCase{"absent_sends_nothing", -1, {}, {}}, ConsentCase{"denied", 2, {}, {false}},
        ConsentCase{"unknown_waits_for_the_player",
                    0,
                    {{ConsentType::Profiling, ConsentStatus::Granted},
                     {ConsentType::Analytics, ConsentStatus::Granted}},
                    {true}},
        ConsentCase{
            "revoked_later", 1, {{ConsentType::Analytics, ConsentStatus::Denied}}, {true, false}},
        ConsentCase{"granted_after_denial_in_a_mask",
                    2,
                    {{ConsentType::Analytics | ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                     {ConsentType::Analytics, ConsentStatus::Granted}},
                    {false, true}},
        ConsentCase{"back_to_unknown_sends_nothing",
                    1,
                    {{ConsentType::Analytics, ConsentStatus::Unknown}},
                    {true}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The recording is not cleared, so the one expected entry is the true sent at the start. A service
// still listening after Core::Deinitialize would add a false.
TEST_F(AnalyticsServiceTest, AStoppedServiceNoLongerFollowsConsent) {
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    Start();
    Core::Deinitialize();
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    EXPECT_EQ(ConsentCalls(), (std::vector<JavaArgs>{{true}}));
}

}  // namespace
}  // namespace Orvane::test
