#pragma once
// Orvane::Core: the framework's services, looked up by interface, started and stopped
// together, with events before start-up, after success, after failure, before shut-down
// and after shut-down.
//
//   Core::RegisterService(std::make_shared<AndroidAnalyticsService>());  // at start-up
//   Core::Initialize([](bool ok) { ... });
//   if (auto analytics = Core::GetService<IAnalyticsService>()) analytics->LogEvent("x");
//
// Services start in the order they were registered and stop in the reverse order. Start-up
// succeeds when every service reports IsInitialized afterwards; on failure the services
// that did start are stopped again, so that the core is either up or down as a whole.
//
// Threads: Initialize, Deinitialize, ShutDown and the events belong to the main thread.
// GetService and IsInitialized may be called from any thread. Fetch services each time;
// do not keep them across a shut-down.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Core/CoreService.h"
#include "Platform/Engine/Event.h"

namespace Orvane {

class Core {
  public:
    [[nodiscard]] static bool IsInitialized();

    static ff::Event<>& WillInitialize();
    static ff::Event<>& InitializationSucceeded();
    static ff::Event<>& InitializationFailed();
    static ff::Event<>& WillDeinitialize();
    static ff::Event<>& Deinitialized();

    // The core owns the service from here on; a service registered twice counts once.
    // A service registered while the core is up is started at once.
    static void RegisterService(std::shared_ptr<CoreService> service);

    // The first registered service that implements T, or null.
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> GetService() {
        return std::dynamic_pointer_cast<T>(
            FindService([](const CoreService* s) { return dynamic_cast<const T*>(s) != nullptr; }));
    }
    // Every registered service, in start order (a snapshot).
    [[nodiscard]] static std::vector<std::shared_ptr<CoreService>> Services();

    static void Initialize();
    static void Initialize(std::function<void(bool succeeded)> callback);
    static void Deinitialize();
    static void Deinitialize(std::function<void()> callback);
    // Stops the services (when up) and, when asked, forgets them.
    static void ShutDown(bool clearServiceInstances);
    static void ShutDown(bool clearServiceInstances, std::function<void()> callback);

  private:
    // The first registered service that `matches`; looked up without copying the list.
    static std::shared_ptr<CoreService> FindService(bool (*matches)(const CoreService*));
};

}  // namespace Orvane
