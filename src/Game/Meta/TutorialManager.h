#pragma once
// Stand-in for the tutorial until it is built: the running flag and the first step of the
// repair tutorial, which sends the next start to the inventory.

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class TutorialManager : public ff::Component, public SceneSingleton<TutorialManager> {
  public:
    bool IsInTutorial = false;
    bool IsInRepairTutorial = false;

    void ShowFirstStepOfRepairTutorial();
    void NextTutorialStep() {}
    // IsInTutorial of the registered manager; false without one.
    static bool IsInTutorialNow() {
        TutorialManager* t = Instance();
        return t && t->IsInTutorial;
    }

    int RepairTutorialShows = 0;  // seen by tests

  protected:
    void Awake() override { RegisterInstance(this); }
};
