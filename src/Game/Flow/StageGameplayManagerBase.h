#pragma once
// Base of the seven stage managers. The phase controller calls `Initialize` when the stage's
// phase becomes current (and at scene start for the starting phase); a stage may be started
// again on a later visit and guards itself where set-up must not run twice.

#include "Platform/Engine/Engine.h"

class StageGameplayManagerBase : public ff::Component {
  public:
    virtual void Initialize() {}
};
