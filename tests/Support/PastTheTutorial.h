#pragma once
// Runs that are not about the tutorial play as a player who has finished it: on a fresh
// settings store the game would start in the tutorial, whose reset, blockers and free videos
// change what those runs check. A store that already holds a step keeps it.

#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

namespace test_support {

// Beyond any step list, so that the tutorial counts as over.
inline constexpr int kPastEveryTutorialStep = 1000;

inline void MarkTutorialDone() {
    if (!ff::Settings::HasKey(PlayerPrefKeys::TutorialStepNo))
        DataManager::SetTutorialStepNo(kPastEveryTutorialStep);
}

}  // namespace test_support
