#pragma once
// Base of the seven stage managers. The phase controller calls `Initialize` when the stage's
// phase becomes current (and at scene start for the starting phase); a stage may be started
// again on a later visit and guards itself where set-up must not run twice.
//
// The base also holds what every stage needs around its own play: its touch subscription,
// whose connections go with the stage, and the haptics, tutorial and clean-up calls.

#include <vector>

#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"

class TutorialManager;

class StageGameplayManagerBase : public ff::Component {
  public:
    // Fired with the stage as any stage's `Initialize` begins: tests and the scripted player
    // follow the stages' starts here. Lives as long as the program.
    inline static ff::Event<StageGameplayManagerBase&> OnInitialized;

    virtual void Initialize() {}

    // Drops this stage's touch listeners and empties the dispatcher's lists: every listener
    // goes, not only this stage's.
    void UnSubscribeTouch();

  protected:
    // Each stage's `Initialize` begins with this.
    void NotifyInitialized() { OnInitialized.Invoke(*this); }

    // Listens to the dispatcher's began, moved and ended lists (an empty handler skips its
    // list) in place of any earlier subscription of this stage.
    template <class Stage>
    void SubscribeTouch(void (Stage::*began)(const TovinTools::TouchInput&),
                        void (Stage::*moved)(const TovinTools::TouchInput&),
                        void (Stage::*ended)(const TovinTools::TouchInput&)) {
        auto* stage = static_cast<Stage*>(this);
        auto bind = [stage](void (Stage::*handler)(const TovinTools::TouchInput&)) {
            return [stage, handler](const TovinTools::TouchInput& t) { (stage->*handler)(t); };
        };
        touch_.clear();
        if (began) Listen(TouchLists::Began, bind(began));
        if (moved) Listen(TouchLists::Moved, bind(moved));
        if (ended) Listen(TouchLists::Ended, bind(ended));
    }

    // One pulse, unless one came less than `minLoopRange` seconds ago.
    static void Haptic(ff::HapticKind type, float minLoopRange = 0.0f);
    static void NextTutorialStep();
    // Whether the tutorial's hand `hand` is showing now.
    static bool TutorialHandShown(ff::Handle<ff::GameObject> TutorialManager::*hand);
    // Destroys `object` after `seconds` of game time, unless the stage goes first.
    void DestroyLater(ff::Handle<ff::GameObject> object, float seconds);

    void OnDestroy() override { touch_.clear(); }

  private:
    enum class TouchLists { Began, Moved, Ended };
    void Listen(TouchLists list, TovinTools::TouchEvent::Listener listener);
    static ff::Routine DestroyAfter(ff::Handle<ff::GameObject> object, float seconds);

    std::vector<ff::Connection> touch_;  // disconnected with the stage
};
