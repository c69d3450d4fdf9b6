/*
 * Turns level and maker milestones into named analytics events. Level events share one helper and
 * maker events another, so the parameter key stays the same within each group. Both helpers end in
 * SendEvent, the one place that touches the analytics service.
 */
#include "Game/Fenmoor/EventManager.h"

#include <cstdint>

#include "Core/Core.h"

namespace Fenmoor {
namespace {

void SendLevelEvent(std::string_view name, int level) {
    EventManager::SendEvent(name, {{"level_id", static_cast<int32_t>(level)}});
}

void SendMakerEvent(std::string_view name, const std::string& maker) {
    EventManager::SendEvent(name, {{"maker_name", maker}});
}

}  // namespace

void EventManager::SendEvent(std::string_view name, const Orvane::AnalyticsParameters& parameters) {
    // Looked up on every call, so an event sent while there is no service is lost, not queued.
    if (auto analytics = Orvane::Core::GetService<Orvane::IAnalyticsService>())
        analytics->LogEvent(name, parameters);
}

void EventManager::LevelStartEvent(int level) {
    SendLevelEvent("level_start", level);
}
void EventManager::LevelCompleteEvent(int level) {
    SendLevelEvent("level_complete", level);
}
void EventManager::LevelFailEvent(int level) {
    SendLevelEvent("level_fail", level);
}
void EventManager::MakerStartEvent(const std::string& maker) {
    SendMakerEvent("maker_start", maker);
}
void EventManager::MakerCompleteEvent(const std::string& maker) {
    SendMakerEvent("maker_complete", maker);
}

}  // namespace Fenmoor
