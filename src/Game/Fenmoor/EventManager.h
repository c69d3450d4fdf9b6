#pragma once
// Stand-in for the game's analytics events until the framework's analytics service exists:
// the level events go to the game analytics SDK when it is up, else they are dropped.

#include <string>

namespace Fenmoor {

class EventManager {
  public:
    static void LevelStartEvent(int level);
    static void LevelCompleteEvent(int level);
    static void LevelFailEvent(int level);
};

}  // namespace Fenmoor
