#pragma once
// An enemy line-up: which figure kinds, with which power and prize, on which map.

#include <vector>

class FigureSO;

class EnemySideFightPatternSO {
  public:
    struct EnemyInfo {
        const ::FigureSO* FigureSO = nullptr;  // owned by the figure definitions
        int Power = 0;                         // starting power
        int Prize = 0;                         // gold paid when this enemy is defeated
    };

    bool IsRandomPattern = false;       // designer flag; nothing reads it
    int MapNo = 0;                      // index into the fight controller's maps
    std::vector<EnemyInfo> EnemyInfos;  // spawn order
};
