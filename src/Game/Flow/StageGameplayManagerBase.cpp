/*
 * Gives the stages their shared calls to the touch, haptics and tutorial managers, each looked up
 * at the time of the call and passed over when absent, and a delayed destroy that runs as a
 * routine on the stage.
 */
#include "Game/Flow/StageGameplayManagerBase.h"

#include "Game/Flow/TouchManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TutorialManager.h"

void StageGameplayManagerBase::UnSubscribeTouch() {
    touch_.clear();
    if (auto* touch = TovinTools::TouchManager::Instance()) touch->ClearTouchListeners();
}

void StageGameplayManagerBase::Listen(TouchLists list, TovinTools::TouchEvent::Listener listener) {
    auto* touch = TovinTools::TouchManager::Instance();
    if (!touch) return;
    TovinTools::TouchEvent& event = list == TouchLists::Began   ? touch->onTouchBegan
                                    : list == TouchLists::Moved ? touch->onTouchMoved
                                                                : touch->onTouchEnded;
    // The stored connection keeps the subscription tied to the stage; the listeners hold a plain
    // pointer to it and must not outlive it.
    touch_.push_back(event.Subscribe(std::move(listener)));
}

void StageGameplayManagerBase::Haptic(ff::HapticKind type, float minLoopRange) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->GenerateHaptic(type, minLoopRange);
}

void StageGameplayManagerBase::NextTutorialStep() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->NextTutorialStep();
}

bool StageGameplayManagerBase::TutorialHandShown(
    ff::Handle<ff::GameObject> TutorialManager::*hand) {
    TutorialManager* tutorial = TutorialManager::Instance();
    // The member pointer picks which hand to test. No tutorial, or a hand already gone, counts as
    // not shown.
    ff::GameObject* object = tutorial ? (tutorial->*hand).Get() : nullptr;
    return object && object->activeInHierarchy();
}

void StageGameplayManagerBase::DestroyLater(ff::Handle<ff::GameObject> object, float seconds) {
    StartRoutine(DestroyAfter(object, seconds));
}

ff::Routine StageGameplayManagerBase::DestroyAfter(ff::Handle<ff::GameObject> object,
                                                   float seconds) {
    co_await ff::WaitForSeconds{seconds};
    // Something else may have destroyed the object during the wait.
    if (ff::GameObject* o = object.Get()) ff::Destroy(o);
}
