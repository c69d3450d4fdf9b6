#pragma once
// Remote configuration: parameters fetched from the cloud backend as text keys and values.
//
// Main thread: the table, the flags and the events. A fetch answers later through one of the
// two loading events, always raised on the main thread from the frame loop.

#include <map>
#include <string>

#include "Platform/Engine/Event.h"

namespace Orvane {

using RemoteConfigTable = std::map<std::string, std::string>;

class IRemoteConfigService {
  public:
    virtual ~IRemoteConfigService() = default;

    // The backend is ready for a fetch.
    virtual ff::Event<>& RemoteConfigInitializedSuccessful() = 0;
    // A fetch delivered values; the argument is the new table (also RemoteConfig()).
    virtual ff::Event<const RemoteConfigTable&>& RemoteConfigLoadingSucceeded() = 0;
    // A fetch failed; the table keeps the values of the last successful fetch.
    virtual ff::Event<>& RemoteConfigLoadingFailed() = 0;

    [[nodiscard]] virtual bool IsRemoteConfigInitialized() const = 0;
    // The table holds at least one entry.
    [[nodiscard]] virtual bool IsRemoteConfigLoaded() const = 0;
    // Starts empty; every successful fetch replaces it whole.
    [[nodiscard]] virtual const RemoteConfigTable& RemoteConfig() const = 0;

    // Returns at once; the result comes through the loading events.
    virtual void FetchRemoteConfig() = 0;
};

}  // namespace Orvane
