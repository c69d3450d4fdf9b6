#pragma once
// The tutorial: a list of steps, each showing and hiding hint objects (arrows, texts,
// blockers, hands) after a delay and possibly starting an animated hand pointer. Stages ask
// it to move on at their own moments; it decides whether the request counts. Steps 0 to 15
// belong to the first level; later steps teach the inventory's power-up. A separate
// two-step repair tutorial follows the first fight with losses.

#include <functional>
#include <string>
#include <vector>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class TutorialManager : public ff::Component, public SceneSingleton<TutorialManager> {
  public:
    static constexpr int kFirstLevelSteps = 16;

    struct TutorialStep {
        bool SaveTutorialStepNo = false;
        float DelayForObjectsWillBeEnable = 0;
        std::vector<ff::Handle<ff::GameObject>> ObjectsWillBeEnabled;
        float DelayForObjectsWillBeDisable = 0;
        std::vector<ff::Handle<ff::GameObject>> ObjectsWillDisabled;
        bool MergingTutorial = false;
        bool PosingTutorial = false;
        bool FightPlacementTutorial = false;
        bool FightAttackTutorial = false;
    };

    // Where a hand moves between, read again every frame (the objects move); none when the
    // stage that owns them is not there.
    struct HandPath {
        std::function<ff::Handle<ff::GameObject>()> start;
        std::function<ff::Handle<ff::GameObject>()> end;
    };

    bool IsInTutorial = false;
    std::vector<TutorialStep> TutorialSteps;
    int CurrentTutorialStepNo = 0;
    ff::Handle<ff::GameObject> MergingTutorialHand;
    ff::Handle<ff::GameObject> PaintingTutorialHand;
    ff::Handle<ff::GameObject> PosingTutorialHand;
    ff::Handle<ff::GameObject> FightPlacementTutorialHand;
    ff::Handle<ff::GameObject> FightAttackTutorialHand;
    bool IsInRepairTutorial = false;
    ff::Handle<ff::GameObject> First01RepairHandTutorial;
    ff::Handle<ff::GameObject> First02RepairHandTutorial;
    ff::Handle<ff::GameObject> SecondRepairHandTutorial;
    ff::Handle<ff::GameObject> HitObstacleForCardHolders;
    ff::Handle<ff::GameObject> ExitFigureViewInventoryButtonObject;
    ff::Handle<ff::GameObject> ExitInventoryButtonObject;
    // The repair tutorial's objects of other stages: the shop's fight button, the inventory's
    // paid repair buttons and its free one.
    ff::Handle<ff::GameObject> FightButtonObject;
    std::vector<ff::Handle<ff::GameObject>> PaidRepairButtonObjects;
    ff::Handle<ff::GameObject> RepairForFreeButtonObject;
    // The hand paths of the four animated pointers, given by the stages' builders.
    HandPath MergingPath, PosingPath, FightPlacementPath, FightAttackPath;

    void NextTutorialStep();
    void ShowCurrentStep(int currentTutorialStepNo);
    void MergingTutorial();
    void PosingTutorial();
    void FightPlacementTutorial();
    void FightAttactTutorial();
    // The end screen's panel does not cover the fight fully: the fight's hands go with it.
    void HideFightHands();
    void ShowFirstStepOfRepairTutorial();
    void ShowSecondStepOfRepairTutorial();
    // Part of the first level's win, written in its transaction: the saved step leaves the
    // first level's steps, so that a game ended before the prize is claimed goes on from the
    // next level instead of starting the player data afresh. The steps left in this scene
    // (the claim) still run, though the stored level is raised.
    void SaveFirstLevelWon();

    // IsInTutorial of the registered manager; false without one.
    static bool IsInTutorialNow() {
        TutorialManager* t = Instance();
        return t && t->IsInTutorial;
    }

    int RepairTutorialShows = 0;  // seen by tests
    std::vector<int> ShownSteps;  // every step shown in this scene, in order; seen by tests

  protected:
    void Awake() override;
    void Start() override;

  private:
    enum class Hand { Merging, Posing, FightPlacement, FightAttack };
    ff::Routine ShowLater(int step, float delay);
    ff::Routine HideLater(int step, float delay);
    void StartHand(Hand hand, ff::Handle<ff::GameObject> object, const HandPath& path, float speed);
    ff::Routine MoveHand(Hand hand, ff::Handle<ff::GameObject> object, HandPath path, float speed,
                         int step);
    bool StepWantsHand(int step, Hand hand) const;
    bool IsPastFirstLevel() const;
    static std::string DescribeStoredStep();  // what "TutorialStepNo" holds, for a log line

    bool wonFirstLevelHere_ = false;  // this scene saved the first level's win
};
