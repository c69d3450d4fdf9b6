#pragma once
// The enemy side of a fight: picks the line-up (hand-made for the first levels, generated
// from growing power and prize totals after them), spawns it onto the map's enemy slots and
// plays the enemy's tour: its strongest figure attacks the player's weakest.

#include <memory>
#include <vector>

#include "Game/Battle/EnemySideFightPattern.h"
#include "Platform/Engine/Engine.h"

class Figure;
class FigureSO;

class EnemySideFightManager : public ff::Component {
  public:
    std::vector<EnemySideFightPatternSO> EnemySideFightPatterns;  // entry n serves level n
    EnemySideFightPatternSO EnemySideLoopPattern;  // refilled for every generated level
    const EnemySideFightPatternSO* CurrentEnemySideFightPattern = nullptr;
    std::vector<ff::Handle<Figure>> EnemySideInGameFigures;  // alive on the map
    int FirstLoopLevelTotalPower = 0;
    int LoopLevelPowerIncrease = 0;
    int FirstLoopLevelTotalPrize = 0;
    int LoopLevelPrizeIncrease = 0;

    // Chooses or generates the line-up of the current level.
    void Initialize();
    // Spawns the line-up onto the current map's enemy slots (once).
    void SpawnEnemySide();
    void EnemyTurnBegan() { SelectAnAttackerAndAttack(); }
    void SelectAnAttackerAndAttack();

    // The enemies of level `level` beyond the hand-made ones: `count` of them (1 to 5) drawn
    // from `kinds` (at least three), no kind more than twice. The map is the caller's.
    EnemySideFightPatternSO GenerateLoopPattern(int level, int count,
                                                const std::vector<const FigureSO*>& kinds) const;
};
