#pragma once
// Loads the framework configuration (content/framework_config.json) and starts the framework
// services the program runs on (localization, application metadata, consent, advertising
// identifier, remote configuration, analytics, crash reports, remote assets, house ads,
// named receivers); stops them again at exit.

#include <memory>

#include "Platform/Engine/Event.h"

namespace ff {
class Engine;
}

namespace ff::app {

class Framework {
  public:
    // Registers and starts the services, installs the test SDKs and starts the kit, which asks
    // for the remote configuration once the backend is ready.
    // The Java side's answers follow `engine`'s real-time clock from here on.
    static std::unique_ptr<Framework> Start(Engine& engine);
    ~Framework();

  private:
    struct Listeners {
        Connection remoteLoaded;
        Connection remoteFailed;
    };
    Framework() = default;
    Connection javaClock_;
    // Shared with the start-up callback, which may run after a quick shut-down.
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace ff::app
