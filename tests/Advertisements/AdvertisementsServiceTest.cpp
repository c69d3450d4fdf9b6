// The advertising identifier over a recording bridge whose answers come on another thread.

#include "Advertisements/AdvertisementsService.h"

#include <gtest/gtest.h>

#include <thread>

#include "Advertisements/AndroidAdvertisingIdentifierStatusProvider.h"
#include "Core/ReflectionUtility.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Engine/Engine.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;

// Gives each test a running engine, a fake Java side and registered types, but no service: the
// tests build theirs in the body, so that they can first change what its constructor finds.
class AdvertisementsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = std::make_unique<ff::Engine>();
        auto instance =
            ff::test::RecordingJavaBridge::Object(std::string(JavaNames::AdvertisementsClass));
        // Answered here because a service built in a test body may already ask for the instance.
        java.bridge->AnswerValue(std::string(JavaNames::AdvertisementsClass), "getInstance",
                                 ff::android::JavaObjectRef(instance));
        // Must come before any service is constructed; with the registry cleared, the constructor
        // logs that no implementation was found.
        AdvertisementsModule::RegisterTypes();
    }
    void TearDown() override {
        // The engine goes first, while the fake Java side, a field of the fixture, is still alive.
        engine.reset();
        ReflectionUtility::ClearForTests();
    }
    // Reads the recorded calls afresh each time, in call order, so index 0 is the first request's
    // listener and index 1 the second's.
    std::vector<ff::android::JavaProxyRef> Listeners() {
        std::vector<ff::android::JavaProxyRef> out;
        for (auto& call : java.bridge->CallsOf(JavaNames::DetermineAdvertisingInfo))
            out.push_back(std::get<ff::android::JavaProxyRef>(call.args.at(0)));
        return out;
    }
    // Joins the thread before returning, which keeps the captured references valid and means the
    // answer is already delivered; the tasks still finish only in a later Step.
    static void Answer(const ff::android::JavaProxyRef& listener, const std::string& id) {
        std::thread([&] {
            listener->Invoke(JavaNames::AdvertisingInfoReceived, {id, std::string(), false});
        }).join();
    }
    void Step(int frames = 2) {
        for (int i = 0; i < frames; ++i) engine->Step();
    }

    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    std::unique_ptr<ff::Engine> engine;
};

TEST_F(AdvertisementsServiceTest, CallersMeanwhileShareOneRequestAndLaterOnesAskAgain) {
    AdvertisementsService service;
    auto first = service.GetAdvertisingIdentifierStatusAsync();
    auto second = service.GetAdvertisingIdentifierStatusAsync();
    ASSERT_EQ(Listeners().size(), 1u);
    Answer(Listeners()[0], "ad-1");
    EXPECT_FALSE(first.IsDone()) << "answers are taken over on the main thread";
    Step();
    ASSERT_TRUE(first.IsDone() && second.IsDone());
    // Compares pointers: both callers get the same status object, not two with equal contents.
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(first.Result()->AdvertisingIdentifier(), "ad-1");
    EXPECT_TRUE(first.Result()->IsSupported());
    EXPECT_FALSE(first.Result()->ErrorMessage().has_value());

    // A finished request is not kept as a cache: the next call reaches Java again with a listener
    // of its own.
    auto third = service.GetAdvertisingIdentifierStatusAsync();
    ASSERT_EQ(Listeners().size(), 2u);
    Answer(Listeners()[1], "ad-2");
    Step();
    ASSERT_TRUE(third.IsDone());
    EXPECT_EQ(third.Result()->AdvertisingIdentifier(), "ad-2");
}

TEST_F(AdvertisementsServiceTest, ARequestWithoutAnswerTimesOutAndItsLateAnswerIsDropped) {
    AdvertisementsService service;
    auto task = service.GetAdvertisingIdentifierStatusAsync();
    // Counts 60 frames to a second and stops one short: a timeout of 10 seconds would give 599
    // frames here, and the two below would reach 601.
    Step(static_cast<int>(AdvertisingIdentifierStatusProvider::RequestTimeoutSeconds * 60) - 1);
    EXPECT_FALSE(task.IsDone());
    Step(2);
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Result()->IsSupported());
    EXPECT_EQ(task.Result()->ErrorMessage(),
              std::optional<std::string>("The advertising identifier request timed out."));

    auto next = service.GetAdvertisingIdentifierStatusAsync();
    // Sent while the second request is open, so an answer matched to whichever request is current
    // would wrongly complete it.
    Answer(Listeners()[0], "late");  // the first request's listener
    Step();
    EXPECT_FALSE(next.IsDone());
    Answer(Listeners()[1], "ad-3");
    Step();
    ASSERT_TRUE(next.IsDone());
    EXPECT_EQ(next.Result()->AdvertisingIdentifier(), "ad-3");
}

TEST_F(AdvertisementsServiceTest, WithoutAProviderEveryCallAnswersNothing) {
    // Undoes the registration made in SetUp, and has to precede the constructor, which looks for
    // the provider.
    ReflectionUtility::ClearForTests();
    AdvertisementsService service;
    EXPECT_EQ(log.Count({"Unable to create AdvertisingIdentifierStatusProvider. Implementation "
                         "not found."}),
              1);
    for (int i = 0; i < 2; ++i) {
        auto task = service.GetAdvertisingIdentifierStatusAsync();
        // Done without a Step, since there is no request to wait for; the result is null, not an
        // unsupported status.
        ASSERT_TRUE(task.IsDone());
        EXPECT_EQ(task.Result(), nullptr);
    }
    EXPECT_EQ(log.Count({"Cannot perform GetAdvertisingIdentifierStatusAsync"}), 2);
}

TEST_F(AdvertisementsServiceTest, AMissingBridgeAnswersUnsupported) {
    java.bridge->SetMissingClass(std::string(JavaNames::AdvertisementsClass));
    AdvertisementsService service;
    auto task = service.GetAdvertisingIdentifierStatusAsync();
    Step();
    ASSERT_TRUE(task.IsDone());
    // Unlike the case without a provider, the caller gets a status object that carries an error.
    EXPECT_FALSE(task.Result()->IsSupported());
    EXPECT_TRUE(task.Result()->ErrorMessage().has_value());
}

}  // namespace
}  // namespace Orvane::test
