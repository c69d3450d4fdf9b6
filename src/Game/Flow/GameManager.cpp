#include "Game/Flow/GameManager.h"

#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Tween/Tween.h"

void GameManager::Awake() {
    // The copy that every reloaded scene brings along removes itself: all of this runs once.
    if (!RegisterInstance(this, /*removeObject=*/false)) return;
    gameObject()->DontDestroyOnLoad();
    ff::Application::SetTargetFrameRate(kTargetFrameRate);
    ff::Screen::SetSleepTimeout(ff::SleepTimeout::NeverSleep);
    ff::Tween::SetCapacity(ff::kDefaultTweenCapacity, ff::kDefaultSequenceCapacity);
    ff::sdk::GameAnalytics::Initialize();
}
