#pragma once
// Messages that the Java side sends to named receivers: a receiver object's name, an operation
// name and one text argument. `Send` may be called on any thread; the message is delivered on
// the main thread, from the frame loop's main-thread queue, to the one installed router.

#include <functional>
#include <string>

#include "Platform/Engine/Event.h"

namespace ff::android {

class ReceiverMessages {
  public:
    using Router = std::function<void(const std::string& receiver, const std::string& operation,
                                      const std::string& argument)>;

    static void Send(std::string receiver, std::string operation, std::string argument);

    // Installs the router until the connection goes; a later install replaces it. Messages that
    // arrive without a router are logged and dropped. Thread-safe.
    [[nodiscard]] static Connection SetRouter(Router router);
};

}  // namespace ff::android
