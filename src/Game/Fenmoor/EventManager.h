#pragma once
// The game's own analytics events. They go out through the framework's analytics service,
// which follows the player's analytics consent; without the service they are dropped.

#include <string>
#include <string_view>

#include "CloudBridges/IAnalyticsService.h"

namespace Fenmoor {

class EventManager {
  public:
    // Levels are the persisted current level, counted from 0.
    static void LevelStartEvent(int level);
    static void LevelCompleteEvent(int level);
    static void LevelFailEvent(int level);
    static void MakerStartEvent(const std::string& maker);
    static void MakerCompleteEvent(const std::string& maker);

    static void SendEvent(std::string_view name, const Orvane::AnalyticsParameters& parameters);
};

}  // namespace Fenmoor
