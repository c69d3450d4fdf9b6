#pragma once
// The game analytics SDK behind an interface. The game initialises it once per launch and
// logs its events through the static facade; events before Initialize, or with no SDK
// installed, are dropped (the SDK's own rule: nothing is sent before it is up).
//
// Desktop: `MakeDesktopGameAnalytics` appends one JSON line per event to analytics.jsonl in
// the data folder, beside the kit's analytics records, tagged "source": "game_analytics"; the
// file is bounded as they are (android::JsonLinesFile).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ff::sdk {

using AnalyticsValue = std::variant<int64_t, double, std::string>;
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

class IGameAnalyticsSdk {
  public:
    virtual ~IGameAnalyticsSdk() = default;
    // Returns false (and logs why) when the SDK cannot start; events are then dropped.
    virtual bool Initialize() = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

class GameAnalytics {
  public:
    // Replaces the SDK; null removes it. The new SDK starts uninitialised.
    static void Install(std::unique_ptr<IGameAnalyticsSdk> sdk);
    // Starts the installed SDK (installing the desktop one if none is); later calls do nothing.
    static bool Initialize();
    static bool IsInitialized();
    static void LogEvent(const std::string& name, const AnalyticsParameters& parameters = {});
};

// Appends to `path` (default: <Data>/analytics.jsonl).
[[nodiscard]] std::unique_ptr<IGameAnalyticsSdk> MakeDesktopGameAnalytics(std::string path = {});

}  // namespace ff::sdk
