#include "App/Scene/GameContent.h"

namespace ff::app {

void AddFault(GameContent& content, std::string fault) {
    Debug::LogError("GameScene: " + fault);
    content.faults.push_back(std::move(fault));
}

}  // namespace ff::app
