#pragma once
// Asks the platform for the advertising identifier. Callers while a request is under way share
// its answer; a caller after the answer starts a new request. A request that gets no answer
// within RequestTimeoutSeconds of engine time finishes unsupported with an error, and a late
// answer is dropped, so no caller waits for ever. Main thread; answers are handed to it.

#include <cstdint>
#include <memory>
#include <optional>

#include "Advertisements/AdvertisingIdentifierStatus.h"
#include "Platform/Engine/Task.h"

namespace Orvane {

using AdvertisingIdentifierStatusPtr = std::shared_ptr<const IAdvertisingIdentifierStatus>;

class AdvertisingIdentifierStatusProvider
    : public std::enable_shared_from_this<AdvertisingIdentifierStatusProvider> {
  public:
    static constexpr double RequestTimeoutSeconds = 10.0;
    virtual ~AdvertisingIdentifierStatusProvider() = default;

    // Finishes on the main thread.
    ff::Task<AdvertisingIdentifierStatusPtr> GetAdvertisingIdentifierStatus();
    [[nodiscard]] bool IsGettingAdvertisingIdentifierStatus() const { return pending_.has_value(); }

  protected:
    // Starts the platform request for request `requestId`; its answer comes back through
    // OnAdvertisingIdentifierStatusReceived with the same id, on any thread.
    virtual void RequestAdvertisingIdentifierStatus(uint64_t requestId) = 0;
    // Thread-safe: the answer is taken over on the main thread.
    void OnAdvertisingIdentifierStatusReceived(uint64_t requestId,
                                               AdvertisingIdentifierStatusPtr status);

  private:
    void Complete(uint64_t requestId, AdvertisingIdentifierStatusPtr status);

    uint64_t requestId_ = 0;  // of the request under way
    uint64_t lastRequestId_ = 0;
    std::optional<ff::TaskSource<AdvertisingIdentifierStatusPtr>> pending_;
};

}  // namespace Orvane
