/*
 * Checks the life of services at two levels: a CoreService starting and stopping by itself, and
 * Core, which starts registered services in order, stops them in reverse and finds them by
 * interface. The test services write their steps to a shared journal while Core's events go to a
 * list in the fixture, so the order of both can be compared. Core's state is static and outlives a
 * test, so the fixture shuts it down and clears its services before and after the test body.
 */
#include "Core/Core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Logger/LoggerTestSupport.h"

namespace Orvane {
namespace {

using testing::EngineLogCapture;

// Does not derive from CoreService. GreeterService has both as bases, and that is what a look-up
// by interface has to bridge.
class IGreeter {
  public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
// No service here implements this, so looking it up must give null.
class ICounter {
  public:
    virtual ~ICounter() = default;
};

// Records the order of set-up and tear-down across services.
std::vector<std::string>& Journal() {
    // Shared by the tests of this program, so CoreTest empties it in its set-up before comparing
    // the order.
    static std::vector<std::string> journal;
    return journal;
}

class RecordingService : public CoreService {
  public:
    explicit RecordingService(std::string name, bool fails = false)
        : name_(std::move(name)), fails_(fails) {}
    std::atomic<int> initializations{0};
    std::atomic<int> deinitializations{0};

  protected:
    void OnInitialize() override {
        // Counted and written down before the throw, so a failed start leaves a start entry with
        // no stop entry to match.
        ++initializations;
        Journal().push_back("start " + name_);
        if (fails_) throw std::runtime_error("no backend");
    }
    void OnDeinitialize() override {
        ++deinitializations;
        Journal().push_back("stop " + name_);
    }

  private:
    std::string name_;
    bool fails_;
};

class GreeterService final : public RecordingService, public IGreeter {
  public:
    GreeterService() : RecordingService("greeter") {}
    std::string Greet() const override { return "hello"; }
};

class SlowService final : public CoreService {
  public:
    std::atomic<int> initializations{0};

  protected:
    void OnInitialize() override {
        ++initializations;
        // Keeps the set-up running long enough for the other threads to call Initialize while it
        // is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void OnDeinitialize() override {}
};

TEST(CoreServiceTest, StartsAndStopsOnceAndWarnsOtherwise) {
    EngineLogCapture log;
    RecordingService service("plain");
    service.Deinitialize();
    EXPECT_EQ(log.Count("Cannot deinitialize service of type 'RecordingService'. It is not "
                        "initialized."),
              1u);

    service.Initialize();
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    EXPECT_EQ(service.initializations, 1);
    // The log names the class, not the name given to the constructor.
    EXPECT_EQ(log.Count("Cannot initialize service of type 'RecordingService'. It's already "
                        "initialized."),
              1u);

    service.Deinitialize();
    service.Deinitialize();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.deinitializations, 1);
    service.Initialize();  // a new start after a stop runs the set-up again
    EXPECT_EQ(service.initializations, 2);
}

TEST(CoreServiceTest, ASetUpThatThrowsLeavesTheServiceDown) {
    EngineLogCapture log;
    RecordingService service("broken", true);
    // The exception does not leave Initialize. Its text ends up in the log line and the service
    // stays down.
    service.Initialize();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(log.Count("Service 'RecordingService' failed to initialize: no backend"), 1u);
}

TEST(CoreServiceTest, ConcurrentStartsRunTheSetUpOnce) {
    EngineLogCapture log;
    SlowService service;
    constexpr int kThreads = 8;
    // Holds the threads until all eight have arrived, so that their calls to Initialize overlap
    // instead of running one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            service.Initialize();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(service.initializations, 1);
    EXPECT_TRUE(service.IsInitialized());
    // One of the eight threads runs the set-up and the other 8 - 1 = 7 get the warning, including
    // those that call while it is still running.
    EXPECT_EQ(log.CountContaining("Cannot initialize service of type 'SlowService'"),
              size_t(kThreads - 1));
}

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before the subscriptions, so events raised by this shut-down are not recorded.
        Core::ShutDown(true);
        Journal().clear();
        connections.push_back(
            Core::WillInitialize().Subscribe([this] { events.push_back("will"); }));
        connections.push_back(
            Core::InitializationSucceeded().Subscribe([this] { events.push_back("succeeded"); }));
        connections.push_back(
            Core::InitializationFailed().Subscribe([this] { events.push_back("failed"); }));
        connections.push_back(
            Core::WillDeinitialize().Subscribe([this] { events.push_back("willDeinit"); }));
        connections.push_back(
            Core::Deinitialized().Subscribe([this] { events.push_back("deinitialized"); }));
    }
    void TearDown() override { Core::ShutDown(true); }

    EngineLogCapture log;
    std::vector<std::string> events;
    std::vector<ff::Connection> connections;
};

TEST_F(CoreTest, LooksServicesUpByInterface) {
    auto greeter = std::make_shared<GreeterService>();
    Core::RegisterService(std::make_shared<RecordingService>("other"));
    Core::RegisterService(greeter);
    Core::RegisterService(greeter);  // counted once
    EXPECT_EQ(Core::Services().size(), 2u);

    auto found = Core::GetService<IGreeter>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Greet(), "hello");
    // The concrete class works as a look-up type too and gives back the same object.
    EXPECT_EQ(Core::GetService<GreeterService>(), greeter);
    EXPECT_EQ(Core::GetService<ICounter>(), nullptr);

    Core::ShutDown(true);
    EXPECT_EQ(Core::GetService<IGreeter>(), nullptr);
}

TEST_F(CoreTest, StartsInOrderStopsInReverseAndRaisesItsEvents) {
    auto first = std::make_shared<RecordingService>("first");
    auto second = std::make_shared<RecordingService>("second");
    Core::RegisterService(first);
    Core::RegisterService(second);

    bool reported = false;
    // The callback has run by the time Initialize returns, so the flag can be checked on the next
    // line.
    Core::Initialize([&](bool ok) { reported = ok; });
    EXPECT_TRUE(reported);
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_TRUE(first->IsInitialized() && second->IsInitialized());

    // This second call raises no events either: the list at the end holds a single will and a
    // single succeeded.
    Core::Initialize();  // already up: nothing is started twice
    EXPECT_EQ(first->initializations, 1);

    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_FALSE(first->IsInitialized());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start first", "start second", "stop second",
                                                   "stop first"}));
    EXPECT_EQ(events,
              (std::vector<std::string>{"will", "succeeded", "willDeinit", "deinitialized"}));
}

TEST_F(CoreTest, AFailedStartStopsWhatDidStartAndRaisesFailure) {
    auto good = std::make_shared<RecordingService>("good");
    auto broken = std::make_shared<RecordingService>("broken", true);
    auto late = std::make_shared<RecordingService>("late");
    Core::RegisterService(good);
    Core::RegisterService(broken);
    Core::RegisterService(late);

    // Starts as true, so only the callback can make it false.
    bool reported = true;
    Core::Initialize([&](bool ok) { reported = ok; });
    EXPECT_FALSE(reported);
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_FALSE(good->IsInitialized());
    EXPECT_FALSE(late->IsInitialized());
    // Stopping the services after a failed start raises neither willDeinit nor deinitialized;
    // those belong to a regular stop.
    EXPECT_EQ(events, (std::vector<std::string>{"will", "failed"}));
    // The failure does not cut the round short: late still starts after broken. Then the services
    // that came up are stopped in reverse, late before good. The broken one was not up and so gets
    // no stop.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"start good", "start broken", "start late",
                                                   "stop late", "stop good"}));
    EXPECT_EQ(log.Count("Core could not start the service 'RecordingService'."), 1u);
}

TEST_F(CoreTest, AServiceRegisteredWhileUpStartsAtOnceAndShutDownStopsIt) {
    // Core comes up with no services registered, so the start of late can come only from
    // registering it.
    Core::Initialize();
    auto late = std::make_shared<RecordingService>("late");
    Core::RegisterService(late);
    EXPECT_TRUE(late->IsInitialized());

    bool called = false;
    // Passing false stops the services but keeps them registered, while the fixture's true also
    // drops them.
    Core::ShutDown(false, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(late->IsInitialized());
    EXPECT_EQ(Core::GetService<RecordingService>(), late);  // kept: not cleared
}

TEST_F(CoreTest, LookUpFromOtherThreadsWhileServicesAreRegistered) {
    std::atomic<bool> done{false};
    // Looks services up without pause while the main thread adds 200 that do not match, so reading
    // the list and changing it overlap.
    std::thread reader([&] {
        while (!done) (void)Core::GetService<IGreeter>();
    });
    for (int i = 0; i < 200; ++i) Core::RegisterService(std::make_shared<RecordingService>("x"));
    Core::RegisterService(std::make_shared<GreeterService>());
    // Has to come before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_NE(Core::GetService<IGreeter>(), nullptr);
}

}  // namespace
}  // namespace Orvane
