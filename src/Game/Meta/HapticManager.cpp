/*
 * Plays vibration pulses under two independent rate limits: one compares the seconds counted up by
 * Update, the other a stored game-time deadline. Neither call touches the other's timer, and both
 * do nothing while the vibration setting is off.
 */
#include "Game/Meta/HapticManager.h"

#include "Game/Flow/DataManager.h"
#include "Platform/Haptics/Haptics.h"

void HapticManager::Update() {
    if (lastHapticTime < kWrapSeconds)
        lastHapticTime += ff::Time::DeltaTime();
    else
        lastHapticTime = 0.0f;
}

void HapticManager::GenerateHaptic(HapticType type, float minLoopRange) {
    if (!DataManager::Vibration() || lastHapticTime < minLoopRange) return;
    Play(type == HapticType::LightImpact ? HapticType::MediumImpact : type);
    lastHapticTime = 0.0f;
}

void HapticManager::GenerateHapticWithInterval(HapticType type, float interval) {
    if (!DataManager::Vibration() || ff::Time::time() < nextTimeToHaptic) return;
    // A refused call has already returned, so it does not push the deadline back.
    nextTimeToHaptic = ff::Time::time() + interval;
    Play(type);
}

void HapticManager::Play(HapticType type) {
    // Both enumerations share one numbering.
    ff::Haptics::Play(type);
}
