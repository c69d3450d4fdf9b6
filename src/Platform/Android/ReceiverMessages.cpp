/*
 * Passes named messages from whichever thread sends them to a single router on the main thread.
 * Send only queues the message; the router is looked up at delivery, so one installed in between
 * still gets it.
 */
#include "Platform/Android/ReceiverMessages.h"

#include <memory>
#include <mutex>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MainThread.h"

namespace ff::android {
namespace {

struct RouterSlot {
    std::mutex mutex;
    std::shared_ptr<const ReceiverMessages::Router> router;
    uint64_t generation = 0;
};

RouterSlot& TheSlot() {
    static RouterSlot* slot = new RouterSlot();  // messages may still be sent during exit
    return *slot;
}

}  // namespace

void ReceiverMessages::Send(std::string receiver, std::string operation, std::string argument) {
    MainThread::Post([receiver = std::move(receiver), operation = std::move(operation),
                      argument = std::move(argument)] {
        std::shared_ptr<const Router> router;
        {
            RouterSlot& slot = TheSlot();
            std::lock_guard lock(slot.mutex);
            // Copied under the lock and called after it, so the router may install another one or
            // drop its connection without deadlocking on the mutex.
            router = slot.router;
        }
        if (!router) {
            Debug::LogWarning("Message " + operation + " to receiver '" + receiver +
                              "' dropped: no receiver router is installed.");
            return;
        }
        (*router)(receiver, operation, argument);
    });
}

Connection ReceiverMessages::SetRouter(Router router) {
    RouterSlot& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    slot.router = std::make_shared<const Router>(std::move(router));
    // Each install gets its own number: if A gets 1 and B gets 2, dropping A's connection finds 2
    // and leaves B installed.
    uint64_t generation = ++slot.generation;
    return Connection([generation] {
        RouterSlot& s = TheSlot();
        std::lock_guard guard(s.mutex);
        // A later install owns the slot now; leave it alone.
        if (s.generation == generation) s.router.reset();
    });
}

}  // namespace ff::android
