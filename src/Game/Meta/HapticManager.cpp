#include "Game/Meta/HapticManager.h"

#include "Game/Flow/DataManager.h"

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
    nextTimeToHaptic = ff::Time::time() + interval;
    Play(type);
}

void HapticManager::Play(HapticType type) {
    ff::Debug::Log("haptic pulse " + std::to_string(static_cast<int>(type)));
}
