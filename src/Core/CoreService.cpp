/*
 * Runs a service's own set-up and tear-down behind an atomic state that moves from Deinitialized
 * through Initializing to Initialized, and back through Deinitializing. Whoever wins the first
 * exchange does the work; a call in the wrong state only logs a warning.
 */
#include "Core/CoreService.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "Logger/CallerName.h"
#include "Logger/Log.h"

namespace Orvane {

std::string CoreService::ServiceName() const {
    return ShortTypeName(typeid(*this));
}

void CoreService::Initialize() {
    State expected = State::Deinitialized;
    if (!state_.compare_exchange_strong(expected, State::Initializing, std::memory_order_acq_rel)) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                           ServiceName());
        return;
    }
    try {
        OnInitialize();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Service '{0}' failed to initialize: {1}", ServiceName(), e.what());
        // Going back to Deinitialized lets a later Initialize try again; left at Initializing,
        // further starts and stops would be turned away.
        state_.store(State::Deinitialized, std::memory_order_release);
        return;
    }
    state_.store(State::Initialized, std::memory_order_release);
}

void CoreService::Deinitialize() {
    State expected = State::Initialized;
    if (!state_.compare_exchange_strong(expected, State::Deinitializing,
                                        std::memory_order_acq_rel)) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                           ServiceName());
        return;
    }
    try {
        OnDeinitialize();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Service '{0}' failed to deinitialize: {1}", ServiceName(), e.what());
    }
    // Reached after a caught exception as well, so a service whose tear-down failed can still be
    // started again.
    state_.store(State::Deinitialized, std::memory_order_release);
}

}  // namespace Orvane
