/*
 * Checks which log entries reach the crash report service and what text they carry. The fixture
 * registers a recording service and the real CrashReportManager with the core, then initializes
 * it; from there the path runs from ff::Debug through the manager to LogMessage, where the
 * recorder stores the text. Both services have to be registered before Initialize. The last test
 * takes the longer way, from a component that throws inside a running engine.
 */
#include "Game/Fenmoor/CrashReportManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CloudBridges/ICrashReportService.h"
#include "Core/Core.h"
#include "Platform/Engine/Engine.h"

namespace game_test {

// Outside the anonymous namespace, so that the stack can name it.
class ThrowingComponent final : public ff::Component {
  protected:
    void Update() override;
};
void ThrowingComponent::Update() {
    // The text is distinctive because the last test searches the report for it and must not find
    // it.
    throw std::runtime_error("the figure has no parts");
}

namespace {

// Keeps the crash-log messages it is given.
class RecordingCrashReports final : public Orvane::CoreService, public Orvane::ICrashReportService {
  public:
    using ICrashReportService::SetCustomKey;
    void SetCustomKey(std::string_view, std::string_view) override {}
    void SetCustomKey(std::string_view, int32_t) override {}
    void SetCustomKey(std::string_view, float) override {}
    void SetCustomKey(std::string_view, bool) override {}
    void LogMessage(std::string_view message) override {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(message);
    }
    void SetUserId(std::string_view) override {}
    void LogException(const std::exception&) override {}
    void SetCollectionEnabled(bool) override {}

    // Returns a copy made under the lock that LogMessage also takes, so a caller compares a fixed
    // snapshot while logging may go on.
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

class CrashReportManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Debug::SetStandardErrorEnabled(false);
        // Starts from a stopped core, so services from an earlier test cannot take part in this
        // one.
        Orvane::Core::ShutDown(true);
        Orvane::Core::RegisterService(reports);
        Orvane::Core::RegisterService(std::make_shared<Fenmoor::CrashReportManager>());
        Orvane::Core::Initialize();
    }
    void TearDown() override {
        Orvane::Core::ShutDown(true);
        ff::Debug::SetStandardErrorEnabled(true);
    }
    // The fixture shares ownership with the core, so the recorder can still be read after the core
    // has stopped.
    std::shared_ptr<RecordingCrashReports> reports = std::make_shared<RecordingCrashReports>();
};

TEST_F(CrashReportManagerTest, OnlyExceptionsGoOutAndOnlyTheirStackText) {
    // These entries come with a stack text too, so it is the log type that keeps them back and not
    // an empty stack.
    for (ff::LogType type :
         {ff::LogType::Log, ff::LogType::Warning, ff::LogType::Error, ff::LogType::Assert})
        ff::Debug::Write(type, "not an exception", "  at Somewhere()\n");
    ff::Debug::LogException("bad save for player 7", "  at Load()\n  at Start()\n");
    // An exception without a stack still produces a report: the fixed kNoStackTrace text stands
    // in, so the list has two entries and not one.
    ff::Debug::LogException("thrown without a stack");
    EXPECT_EQ(reports->Messages(),
              (std::vector<std::string>{"  at Load()\n  at Start()\n",
                                        Fenmoor::CrashReportManager::kNoStackTrace}));
}

TEST_F(CrashReportManagerTest, AfterTheCoreStopsNothingIsForwarded) {
    // Deinitialize, unlike the fixture's full shutdown, is followed by Initialize without
    // registering again, so the same manager instance has to unsubscribe and subscribe anew.
    Orvane::Core::Deinitialize();
    ff::Debug::LogException("late", "  at Quit()\n");
    EXPECT_TRUE(reports->Messages().empty());
    Orvane::Core::Initialize();  // and a restart subscribes once again, not twice
    ff::Debug::LogException("again", "  at Resume()\n");
    EXPECT_EQ(reports->Messages(), (std::vector<std::string>{"  at Resume()\n"}));
}

TEST_F(CrashReportManagerTest, AnExceptionInAComponentArrivesWithTheStackOfItsThrow) {
    ff::Engine engine(ff::EngineConfig{.seed = 3});
    engine.scene().CreateObject("Thrower")->AddComponent<ThrowingComponent>();
    engine.RunFrames(2);  // the guard logs each frame's throw; the game goes on
    auto messages = reports->Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The stack must name the function that threw, not just the guard that caught the exception;
    // the exception's message stays out of the report.
    EXPECT_NE(messages[0].find("ThrowingComponent::Update"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("the figure has no parts"), std::string::npos);
}

}  // namespace
}  // namespace game_test
