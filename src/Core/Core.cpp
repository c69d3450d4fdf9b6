/*
 * Keeps the process-wide list of services and starts and stops them as a group. Initialize starts
 * them in registration order and either marks the core as initialized or, if one did not start,
 * stops those that did. Deinitialize stops them in reverse order, and events are raised around
 * each transition. The mutex covers only the list; services, events and callbacks run outside it,
 * so they can look up other services.
 */
#include "Core/Core.h"

#include <algorithm>
#include <atomic>

#include "Logger/Log.h"

namespace Orvane {
namespace {

struct CoreState {
    std::mutex mutex;  // guards services
    std::vector<std::shared_ptr<CoreService>> services;
    // Atomic so that IsInitialized can be read without the mutex; the release store pairs with its
    // acquire load.
    std::atomic<bool> initialized{false};
    ff::Event<> willInitialize, initializationSucceeded, initializationFailed, willDeinitialize,
        deinitialized;
};

CoreState& State() {
    static CoreState* state = new CoreState();  // services may be looked up during exit
    return *state;
}

// The reverse order lets a service still use those registered before it while it stops. The check
// makes this fit for a half-finished start as well.
void StopInReverse(const std::vector<std::shared_ptr<CoreService>>& services) {
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        if ((*it)->IsInitialized()) (*it)->Deinitialize();
    }
}

}  // namespace

bool Core::IsInitialized() {
    return State().initialized.load(std::memory_order_acquire);
}

ff::Event<>& Core::WillInitialize() {
    return State().willInitialize;
}
ff::Event<>& Core::InitializationSucceeded() {
    return State().initializationSucceeded;
}
ff::Event<>& Core::InitializationFailed() {
    return State().initializationFailed;
}
ff::Event<>& Core::WillDeinitialize() {
    return State().willDeinitialize;
}
ff::Event<>& Core::Deinitialized() {
    return State().deinitialized;
}

void Core::RegisterService(std::shared_ptr<CoreService> service) {
    if (!service) return;
    CoreState& state = State();
    {
        std::lock_guard lock(state.mutex);
        // Registering the same instance again has no effect, so it is never listed or started
        // twice.
        if (std::find(state.services.begin(), state.services.end(), service) !=
            state.services.end()) {
            return;
        }
        state.services.push_back(service);
    }
    // A service added after start-up is started here, as Initialize has already gone through the
    // list. The lock is released by now because the mutex isn't recursive and a starting service
    // may call FindService.
    if (IsInitialized() && !service->IsInitialized()) service->Initialize();
}

std::vector<std::shared_ptr<CoreService>> Core::Services() {
    CoreState& state = State();
    std::lock_guard lock(state.mutex);
    return state.services;
}

std::shared_ptr<CoreService> Core::FindService(bool (*matches)(const CoreService*)) {
    CoreState& state = State();
    std::lock_guard lock(state.mutex);
    // The first match in registration order wins. The predicate runs under the lock, so it must
    // not call back into the service list.
    for (const auto& service : state.services) {
        if (matches(service.get())) return service;
    }
    return nullptr;
}

void Core::Initialize() {
    Initialize(nullptr);
}

void Core::Initialize(std::function<void(bool succeeded)> callback) {
    CoreState& state = State();
    if (IsInitialized()) {
        Log::Warning("Core is already initialized.");
        if (callback) callback(true);
        return;
    }
    // Raised before the list is copied, so services registered by these listeners are still part
    // of this start.
    state.willInitialize.Invoke();
    std::vector<std::shared_ptr<CoreService>> services = Services();
    std::vector<std::shared_ptr<CoreService>> failed;
    for (const auto& service : services) {
        if (!service->IsInitialized()) service->Initialize();
        // Success is judged by the service's own state after the call. The loop goes on past a
        // failure, so every service that didn't start gets logged.
        if (!service->IsInitialized()) failed.push_back(service);
    }
    if (!failed.empty()) {
        for (const auto& service : failed) {
            Log::ErrorFormat("Core could not start the service '{0}'.", service->ServiceName());
        }
        StopInReverse(services);
        state.initializationFailed.Invoke();
        if (callback) callback(false);
        return;
    }
    // Set before the event, so its listeners already see an initialized core and a service they
    // register starts at once.
    state.initialized.store(true, std::memory_order_release);
    state.initializationSucceeded.Invoke();
    if (callback) callback(true);
}

void Core::Deinitialize() {
    Deinitialize(nullptr);
}

void Core::Deinitialize(std::function<void()> callback) {
    CoreState& state = State();
    if (!IsInitialized()) {
        Log::Warning("Core is not initialized.");
        if (callback) callback();
        return;
    }
    state.willDeinitialize.Invoke();
    StopInReverse(Services());
    // Cleared only after the services have stopped, so IsInitialized still answers true while they
    // shut down and turns false before Deinitialized is raised.
    state.initialized.store(false, std::memory_order_release);
    state.deinitialized.Invoke();
    if (callback) callback();
}

void Core::ShutDown(bool clearServiceInstances) {
    ShutDown(clearServiceInstances, nullptr);
}

void Core::ShutDown(bool clearServiceInstances, std::function<void()> callback) {
    if (IsInitialized()) Deinitialize();
    // When the instances are kept, a later Initialize can start the same services again. The lock
    // ends with this block, so the callback may use Core freely.
    if (clearServiceInstances) {
        CoreState& state = State();
        std::lock_guard lock(state.mutex);
        state.services.clear();
    }
    if (callback) callback();
}

}  // namespace Orvane
