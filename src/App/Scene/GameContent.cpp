#include "App/Scene/GameContent.h"

#include "App/Scene/BattleContent.h"
#include "App/Scene/PhaseTableContent.h"

namespace ff::app {

GameContent LoadGameContent() {
    GameContent content;
    content.phaseTable = LoadPhaseTable(content);
    content.figureKinds = &ShippedFigureKinds();
    content.battle = LoadBattleContent(content);
    if (content.figureKinds->kinds.empty())
        AddFault(
            content,
            std::string("no figure kind could be loaded from ") + kFigureKindFolder + "/" +
                (content.figureKinds->errors.empty() ? "; add a kind file there"
                                                     : ": " + content.figureKinds->errors.front()));
    return content;
}

void AddFault(GameContent& content, std::string fault) {
    Debug::LogError("GameScene: " + fault);
    content.faults.push_back(std::move(fault));
}

}  // namespace ff::app
