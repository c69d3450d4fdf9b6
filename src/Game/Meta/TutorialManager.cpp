/*
 * Steps through a list of hints: showing a step starts two delayed coroutines, one hiding objects
 * and one showing them, and the second also starts the step's moving hand. CurrentTutorialStepNo
 * is the cursor they share: Awake loads it from the player data, Start shows that step and
 * NextTutorialStep moves it on. The stored step is written apart from the cursor, at steps marked
 * for saving, at the first level's win and at the list's end. Hand coroutines watch the cursor and
 * end when it moves. The repair tutorial runs beside this with its own flag.
 */
#include "Game/Meta/TutorialManager.h"

// Sections: start-up / steps / hand pointers / repair tutorial.

#include <algorithm>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Engine/Time.h"
#include "Platform/Storage/Settings.h"

namespace {

// Hand speeds are in position units per second, since MoveHand multiplies them by the frame's
// time.
constexpr float kMergingHandSpeed = 3.0f;
constexpr float kPosingHandSpeed = 1.2f;
constexpr float kPlacementHandSpeed = 7.0f;
constexpr float kAttackHandSpeed = 10.0f;
// Closer to the end than this, the hand counts as arrived and jumps back to its start.
constexpr float kHandArrival = 0.1f;

// An empty handle is skipped, so a step or a repair call works with whichever objects are set.
void SetShown(const ff::Handle<ff::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void TutorialManager::Awake() {
    if (!RegisterInstance(this)) return;
    // At creation, before any start-up reads the player data: a fresh player must not meet a
    // leftover repair flag or balance.
    CurrentTutorialStepNo = DataManager::TutorialStepNo();
    // Without steps there is no tutorial to start afresh.
    if (CurrentTutorialStepNo != 0 || TutorialSteps.empty()) return;
    // The reset is for a new player. Step 0 beside a won level or a counted play is a damaged
    // key, and resetting would wipe the whole save for it.
    if (!DataManager::HasProgress()) {
        DataManager::ResetPlayerData();
        return;
    }
    ff::Debug::LogError("TutorialManager: \"" + std::string(PlayerPrefKeys::TutorialStepNo) +
                        "\" " + DescribeStoredStep() + " but the player is at level " +
                        std::to_string(DataManager::CurrentLevel()) + " after " +
                        std::to_string(DataManager::PlayerPlayCount()) +
                        " plays; the player data is kept, not reset for a new player");
}

std::string TutorialManager::DescribeStoredStep() {
    const char* key = PlayerPrefKeys::TutorialStepNo;
    // Tested first, because a missing key would also read as the two different defaults and pass
    // for a value of another type.
    if (!ff::Settings::HasKey(key)) return "is missing";
    // A value of another type reads as the default given, so two defaults tell it apart.
    if (ff::Settings::GetInt(key, 0) != ff::Settings::GetInt(key, 1))
        return "holds a value that is not a whole number";
    return "holds " + std::to_string(ff::Settings::GetInt(key, 0));
}

void TutorialManager::Start() {
    // A finished tutorial is stored as the step count, so it fails this test, as does an empty
    // list at step 0.
    if (CurrentTutorialStepNo < static_cast<int>(TutorialSteps.size())) {
        IsInTutorial = true;
        ShowCurrentStep(CurrentTutorialStepNo);
    }
}

// ---------------------------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------------------------

void TutorialManager::ShowCurrentStep(int n) {
    // With a stored level of 1 that was not won in this scene, step 7 is refused here while step
    // 16 is shown.
    if (IsPastFirstLevel() && n < kFirstLevelSteps) return;
    if (n < 0 || n >= static_cast<int>(TutorialSteps.size())) return;
    IsInTutorial = true;
    ShownSteps.push_back(n);
    const TutorialStep& step = TutorialSteps[n];
    // Both delays count from this call and run side by side, not one after the other.
    StartRoutine(HideLater(n, step.DelayForObjectsWillBeDisable));
    StartRoutine(ShowLater(n, step.DelayForObjectsWillBeEnable));
    // Saved at once, before the delays run out. A restart shows the last saved step again: ended
    // at step 5 with the last save at 3, the game resumes at 3.
    if (step.SaveTutorialStepNo) DataManager::SetTutorialStepNo(n);
}

// The step travels as an index and is looked up after the wait, so no reference into TutorialSteps
// is held across it. The index was checked by ShowCurrentStep, so the list must not shrink
// meanwhile.
ff::Routine TutorialManager::HideLater(int step, float delay) {
    if (delay > 0) co_await ff::WaitForSeconds{delay};
    for (const auto& object : TutorialSteps[step].ObjectsWillDisabled) SetShown(object, false);
}

ff::Routine TutorialManager::ShowLater(int step, float delay) {
    if (delay > 0) co_await ff::WaitForSeconds{delay};
    const TutorialStep& s = TutorialSteps[step];
    for (const auto& object : s.ObjectsWillBeEnabled) SetShown(object, true);
    if (s.MergingTutorial) MergingTutorial();
    if (s.PosingTutorial) PosingTutorial();
    if (s.FightPlacementTutorial) FightPlacementTutorial();
    if (s.FightAttackTutorial) FightAttactTutorial();
}

void TutorialManager::NextTutorialStep() {
    const int count = static_cast<int>(TutorialSteps.size());
    if (IsPastFirstLevel() && CurrentTutorialStepNo < kFirstLevelSteps) {
        IsInTutorial = false;  // the first level is won: its unfinished part is dropped
        return;
    }
    // The cursor rests at the count once the list is done, so further requests change nothing.
    if (CurrentTutorialStepNo >= count) {
        IsInTutorial = false;
        return;
    }
    ++CurrentTutorialStepNo;
    if (CurrentTutorialStepNo < count) {
        IsInTutorial = true;
        ShowCurrentStep(CurrentTutorialStepNo);
        return;
    }
    IsInTutorial = false;
    // The count itself marks the end: with 18 steps, moving on from step 17 stores 18, and the
    // next Start shows nothing.
    DataManager::SetTutorialStepNo(count);
}

// The stored level counts from 0, so any other value means the first level is behind the player.
bool TutorialManager::IsPastFirstLevel() const {
    // The scene of the first level's win goes on with its steps; the stored level is raised.
    return !wonFirstLevelHere_ && DataManager::CurrentLevel() != 0;
}

void TutorialManager::SaveFirstLevelWon() {
    wonFirstLevelHere_ = true;
    // A stored step already at 16 or later is not moved back.
    if (TutorialSteps.empty() || DataManager::TutorialStepNo() >= kFirstLevelSteps) return;
    // A list of 18 steps stores 16, the first later step; a list of 10 stores 10, which reads as
    // finished. The cursor is left alone, so this scene continues where it was.
    DataManager::SetTutorialStepNo(
        std::min(kFirstLevelSteps, static_cast<int>(TutorialSteps.size())));
}

// ---------------------------------------------------------------------------------------------
// Hand pointers
// ---------------------------------------------------------------------------------------------

bool TutorialManager::StepWantsHand(int step, Hand hand) const {
    // The cursor equals the step count after the last step, and a running MoveHand still asks once
    // more then.
    if (step < 0 || step >= static_cast<int>(TutorialSteps.size())) return false;
    const TutorialStep& s = TutorialSteps[step];
    switch (hand) {
        case Hand::Merging:
            return s.MergingTutorial;
        case Hand::Posing:
            return s.PosingTutorial;
        case Hand::FightPlacement:
            return s.FightPlacementTutorial;
        case Hand::FightAttack:
            return s.FightAttackTutorial;
    }
    return false;
}

void TutorialManager::MergingTutorial() {
    StartHand(Hand::Merging, MergingTutorialHand, MergingPath, kMergingHandSpeed);
}
void TutorialManager::PosingTutorial() {
    StartHand(Hand::Posing, PosingTutorialHand, PosingPath, kPosingHandSpeed);
}
void TutorialManager::FightPlacementTutorial() {
    StartHand(Hand::FightPlacement, FightPlacementTutorialHand, FightPlacementPath,
              kPlacementHandSpeed);
}
void TutorialManager::FightAttactTutorial() {
    StartHand(Hand::FightAttack, FightAttackTutorialHand, FightAttackPath, kAttackHandSpeed);
}

void TutorialManager::StartHand(Hand hand, ff::Handle<ff::GameObject> object, const HandPath& path,
                                float speed) {
    // Calling an empty std::function throws, so both ends are tested before use.
    if (!object || !path.start || !path.end) return;
    ff::Handle<ff::GameObject> start = path.start();
    if (!start || !path.end()) return;  // the stage's objects are not there
    // Placed now, so the hand does not glide in from wherever its last run left it.
    object->transform().SetPosition(start->transform().position());
    StartRoutine(MoveHand(hand, object, path, speed, CurrentTutorialStepNo));
}

// The path is copied into the coroutine, which therefore depends on no reference of its caller.
ff::Routine TutorialManager::MoveHand(Hand hand, ff::Handle<ff::GameObject> object, HandPath path,
                                      float speed, int step) {
    while (true) {
        co_await ff::WaitForEndOfFrame{};
        // A changed step ends the loop even if the new step wants the same hand: that step starts
        // its own MoveHand, and two loops would move one object at double speed. The first test
        // covers a hand started late, when the cursor already stands on a step without it.
        if (!StepWantsHand(CurrentTutorialStepNo, hand) || CurrentTutorialStepNo != step) co_return;
        ff::Handle<ff::GameObject> start = path.start();
        ff::Handle<ff::GameObject> end = path.end();
        if (!object || !start || !end) co_return;
        ff::Transform& t = object->transform();
        const ff::Vector3 to = end->transform().position();
        const ff::Vector3 gap = to - t.position();
        const float distance = gap.Length();
        if (distance < kHandArrival) {
            t.SetPosition(start->transform().position());
            continue;
        }
        const float stepLength = speed * ff::Time::DeltaTime();
        // At speed 3 a frame of 0.02 s gives a step of 0.06, a tenth of a 0.6 gap. A step longer
        // than the gap lands on the end instead of passing it. The arrival test above keeps the
        // divisor away from zero.
        t.SetPosition(stepLength >= distance ? to : t.position() + gap * (stepLength / distance));
    }
}

// Switches the objects off without ending their MoveHand, which runs until the step changes.
void TutorialManager::HideFightHands() {
    SetShown(FightPlacementTutorialHand, false);
    SetShown(FightAttackTutorialHand, false);
}

// ---------------------------------------------------------------------------------------------
// Repair tutorial
// ---------------------------------------------------------------------------------------------

void TutorialManager::ShowFirstStepOfRepairTutorial() {
    ++RepairTutorialShows;
    DataManager::SetLoadInventoryForRepair(true);
    // With the fight button and both exits hidden and the holders blocked, the two hands point at
    // what is left to press.
    SetShown(FightButtonObject, false);
    SetShown(HitObstacleForCardHolders, true);
    SetShown(ExitFigureViewInventoryButtonObject, false);
    SetShown(ExitInventoryButtonObject, false);
    SetShown(First01RepairHandTutorial, true);
    SetShown(First02RepairHandTutorial, true);
    IsInRepairTutorial = true;
}

// Takes back the first step's hold on the fight button and the card holders, then leaves the free
// repair in place of the paid ones. The exit buttons and IsInRepairTutorial stay as the first step
// set them.
void TutorialManager::ShowSecondStepOfRepairTutorial() {
    SetShown(FightButtonObject, true);
    SetShown(HitObstacleForCardHolders, false);
    for (const auto& button : PaidRepairButtonObjects) SetShown(button, false);
    SetShown(RepairForFreeButtonObject, true);
    SetShown(SecondRepairHandTutorial, true);
}
