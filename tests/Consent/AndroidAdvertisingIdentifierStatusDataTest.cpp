// The device's advertising-identifier status over a recording bridge: answers come on a thread
// of their own, as the Java side's do.

#include "Consent/AndroidAdvertisingIdentifierStatusData.h"

#include <gtest/gtest.h>

#include <thread>

#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Settings.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;
// The tests read and write this stored number directly: 1 reads back as Granted, and 2 is what a
// Denied answer leaves behind.
constexpr const char* kKey = "consent_status_AdvertisingIdentifier";

// Holds one status object between a fake Java side and settings kept in memory. A test drives it
// in two moves: AnswerFromJava delivers an answer off the main thread, and Step runs the frames in
// which that answer takes effect.
class AdvertisingIdentifierStatusDataTest : public ::testing::Test {
  protected:
    // The settings backend, the engine and the scripted getInstance answer are in place before the
    // object under test is built, so whatever it reads or calls finds the fakes.
    void SetUp() override {
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine = std::make_unique<ff::Engine>();
        instance =
            ff::test::RecordingJavaBridge::Object(std::string(JavaNames::AdvertisementsClass));
        java.bridge->AnswerValue(std::string(JavaNames::AdvertisementsClass), "getInstance",
                                 ff::android::JavaObjectRef(instance));
        data = std::make_shared<AndroidAdvertisingIdentifierStatusData>();
        subscription = data->SubscribeConsentStatusChanged([this](ConsentStatus status) {
            changes.push_back(status);
            // Sticky: a single notification off the main thread keeps the flag false for the rest
            // of the test.
            onMainThread = onMainThread && ff::MainThread::IsMainThread();
        });
    }
    // The fixture lets go of the status object while the engine and the settings still exist, then
    // takes those down in turn.
    void TearDown() override {
        data.reset();
        engine.reset();
        ff::Settings::UseBackend(nullptr);
    }

    // The listeners of every request so far.
    std::vector<ff::android::JavaProxyRef> Listeners() {
        // Entries follow the order of the requests, so index 0 is the first one. A recorded call
        // without a listener as its first argument throws here and fails the test.
        std::vector<ff::android::JavaProxyRef> out;
        for (auto& call : java.bridge->CallsOf(JavaNames::DetermineAdvertisingInfo))
            out.push_back(std::get<ff::android::JavaProxyRef>(call.args.at(0)));
        return out;
    }
    // The join means the listener has already run when this returns, yet on a foreign thread, so
    // its effects show only after Step. An empty error marks a good answer, and limit set to true
    // leads to Denied.
    static void AnswerFromJava(const ff::android::JavaProxyRef& listener, std::string error,
                               bool limit) {
        std::thread([&] {
            listener->Invoke(JavaNames::AdvertisingInfoReceived,
                             {std::string("id-1"), error, limit});
        }).join();
    }
    // A count of zero or below runs no frame, which the failure cases rely on.
    void Step(int frames = 2) {
        for (int i = 0; i < frames; ++i) engine->Step();
    }

    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    std::unique_ptr<ff::Engine> engine;
    std::shared_ptr<ff::test::FakeJavaObject> instance;
    std::shared_ptr<AndroidAdvertisingIdentifierStatusData> data;
    std::vector<ConsentStatus> changes;
    bool onMainThread = true;
    ff::Connection subscription;
};

TEST_F(AdvertisingIdentifierStatusDataTest, TheLimitFlagIsStoredAndEachRequestHasItsOwnListener) {
    auto wait = data->WaitForInitialization();
    auto shared = data->WaitForInitialization();  // under way: no second request
    ASSERT_EQ(Listeners().size(), 1u);
    AnswerFromJava(Listeners()[0], "", true);
    EXPECT_FALSE(wait.IsDone()) << "the answer waits for the main thread";
    EXPECT_FALSE(ff::Settings::HasKey(kKey));
    Step();
    ASSERT_TRUE(wait.IsDone() && shared.IsDone());
    EXPECT_TRUE(wait.Result());
    EXPECT_EQ(ff::Settings::GetInt(kKey), 2);
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Denied);
    // Two waits shared one answer, so there is one change and not two.
    EXPECT_EQ(changes, (std::vector<ConsentStatus>{ConsentStatus::Denied}));
    EXPECT_TRUE(onMainThread);

    // A later wait asks the device again with a listener of its own; the old one is ignored.
    auto refresh = data->WaitForInitialization();
    ASSERT_EQ(Listeners().size(), 2u);
    EXPECT_NE(Listeners()[0], Listeners()[1]);
    // The old listener reports no limit, which would turn the status to Granted and end the wait
    // if it were still heeded.
    AnswerFromJava(Listeners()[0], "", false);
    Step();
    EXPECT_FALSE(refresh.IsDone());
    AnswerFromJava(Listeners()[1], "", false);
    Step();
    ASSERT_TRUE(refresh.IsDone());
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Granted);
    EXPECT_EQ(changes, (std::vector<ConsentStatus>{ConsentStatus::Denied, ConsentStatus::Granted}));

    // The device decides this status: the set leaves it at Granted and only logs the message,
    // once.
    data->SetConsentStatus(ConsentStatus::Denied);
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Granted);
    EXPECT_EQ(log.Count({"You can't set advertising identifier consent status on Android"}), 1);
}

// An answer with an error, no answer at all, or no bridge: Denied for now, nothing stored.
struct FailureCase {
    const char* name;
    enum { Error, Silence, NoBridge } kind;
    int framesToFinish;  // frames until the wait ends (0: at once)
};

class IdentifierFailureTest : public AdvertisingIdentifierStatusDataTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(IdentifierFailureTest, ReadsDeniedWithoutStoringAndWaitersAreReleased) {
    const FailureCase& c = GetParam();
    if (c.kind == FailureCase::NoBridge)
        java.bridge->SetMissingClass(std::string(JavaNames::AdvertisementsClass));
    // This would read as Granted, so the Denied below shows that a failure outranks the stored
    // value, while the value itself stays 1.
    ff::Settings::SetInt(kKey, 1);  // an earlier run's answer
    auto wait = data->WaitForInitialization();
    if (c.kind == FailureCase::Error) AnswerFromJava(Listeners().at(0), "no services", false);
    // Stops one frame short of the end. With 1 no frame runs and the wait is still open; with 0
    // the count is -1, again no frame, and the wait must already be over.
    Step(c.framesToFinish - 1);
    EXPECT_EQ(wait.IsDone(), c.framesToFinish == 0);
    Step(2);
    ASSERT_TRUE(wait.IsDone());
    EXPECT_FALSE(wait.Result());
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Denied);
    EXPECT_EQ(ff::Settings::GetInt(kKey), 1);
    EXPECT_EQ(changes, (std::vector<ConsentStatus>{ConsentStatus::Denied}));

    if (c.kind == FailureCase::Silence) {  // the late answer changes nothing
        AnswerFromJava(Listeners().at(0), "", false);
        Step();
        EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Denied);
    }
}

// The silence case turns the timeout into frames at sixty to the second, so it tracks
// RequestTimeoutSeconds if that changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentifierFailureTest,
    ::testing::Values(
        FailureCase{"error", FailureCase::Error, 1},
        FailureCase{
            "silence", FailureCase::Silence,
            static_cast<int>(AndroidAdvertisingIdentifierStatusData::RequestTimeoutSeconds * 60)},
        FailureCase{"no_bridge", FailureCase::NoBridge, 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A plain read is enough to start the request, and a second read while it is open does not start
// another.
TEST_F(AdvertisingIdentifierStatusDataTest, ReadingBeforeAnyAnswerAsksTheDeviceOnce) {
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_EQ(Listeners().size(), 1u);
    // The request is still unanswered, so this Granted can only come from the settings store.
    ff::Settings::SetInt(kKey, 1);
    EXPECT_EQ(data->GetConsentStatus(), ConsentStatus::Granted);
}

}  // namespace
}  // namespace Orvane::test
