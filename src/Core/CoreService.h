#pragma once
// The base of every framework service: a guarded start and stop around the service's own.

#include <atomic>
#include <string>

namespace Orvane {

class ICoreServiceBase {
  public:
    virtual ~ICoreServiceBase() = default;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// Services implement OnInitialize and OnDeinitialize; the core calls Initialize and
// Deinitialize, which run them at most once per start. Thread-safe: of two threads that
// start a service at once, one runs the set-up and the other is warned off.
class CoreService : public ICoreServiceBase {
  public:
    [[nodiscard]] bool IsInitialized() const final {
        return state_.load(std::memory_order_acquire) == State::Initialized;
    }
    // Warns and does nothing when already initialized (or being initialized).
    void Initialize() final;
    // Warns and does nothing when not initialized.
    void Deinitialize() final;

    // The class name used in messages ("AndroidRemoteConfigService").
    [[nodiscard]] std::string ServiceName() const;

  protected:
    // The service's own set-up and tear-down. An exception thrown by OnInitialize is logged
    // and leaves the service uninitialized.
    virtual void OnInitialize() = 0;
    virtual void OnDeinitialize() = 0;

  private:
    enum class State { Deinitialized, Initializing, Initialized, Deinitializing };
    std::atomic<State> state_{State::Deinitialized};
};

}  // namespace Orvane
