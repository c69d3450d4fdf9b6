#pragma once
// Starts the framework services the program runs on (consent, remote configuration,
// analytics, crash reports, named receivers) and stops them again at exit.

#include <memory>

#include "Platform/Engine/Event.h"

namespace ff::app {

class Framework {
  public:
    // Registers and starts the services; asks for the remote configuration once they are up.
    static std::unique_ptr<Framework> Start();
    ~Framework();

  private:
    struct Listeners {
        Connection remoteLoaded;
        Connection remoteFailed;
    };
    Framework() = default;
    // Shared with the start-up callback, which may run after a quick shut-down.
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace ff::app
