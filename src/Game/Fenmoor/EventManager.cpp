#include "Game/Fenmoor/EventManager.h"

#include "Platform/Sdk/GameAnalytics.h"

namespace Fenmoor {
namespace {
void SendLevelEvent(const char* name, int level) {
    ff::sdk::GameAnalytics::LogEvent(name, {{"level_id", static_cast<int64_t>(level)}});
}
}  // namespace

void EventManager::LevelStartEvent(int level) {
    SendLevelEvent("level_start", level);
}
void EventManager::LevelCompleteEvent(int level) {
    SendLevelEvent("level_complete", level);
}
void EventManager::LevelFailEvent(int level) {
    SendLevelEvent("level_fail", level);
}

}  // namespace Fenmoor
