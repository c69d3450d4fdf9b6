#pragma once
// Counts the starts of each stage from its making on, through scene reloads: a stage of a
// reloaded scene starts its own count.

#include <algorithm>
#include <vector>

#include "Game/Flow/StageGameplayManagerBase.h"
#include "Platform/Engine/Engine.h"

namespace test_support {

class StageStarts {
  public:
    int Of(const StageGameplayManagerBase* stage) const {
        if (!stage) return 0;
        return static_cast<int>(std::ranges::count_if(
            started_, [stage](const auto& started) { return started.Get() == stage; }));
    }

  private:
    std::vector<ff::Handle<StageGameplayManagerBase>> started_;
    ff::Connection connection_ = StageGameplayManagerBase::OnInitialized.Subscribe(
        [this](StageGameplayManagerBase& stage) { started_.push_back(&stage); });
};

}  // namespace test_support
