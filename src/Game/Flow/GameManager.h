#pragma once
// Applies the process-wide settings once per launch and lives through scene reloads.

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class GameManager : public ff::Component, public SceneSingleton<GameManager> {
  public:
    static constexpr int kTargetFrameRate = 60;

  protected:
    void Awake() override;
};
