/*
 * Chooses the enemy line-up for the current level, puts it on the map and plays the enemy's tours.
 * Initialize has to run first, as it sets the pattern that SpawnEnemySide reads; between the two,
 * the fight manager sets its CurrentMap from the pattern's map number. Spawned figures are kept as
 * handles in EnemySideInGameFigures, from which the fight manager removes the fallen. An enemy
 * tour ends by handing the tour back to the player.
 */
#include "Game/Battle/EnemySideFightManager.h"

#include <algorithm>
#include <cmath>

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/Map.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/DataManager.h"

namespace {

constexpr int kMostEnemies = 5;
constexpr int kMostOfOneKind = 2;

// The handle is tested first because the other two checks read through it. A figure that has died
// or is about to be destroyed may still be reachable and must not be picked.
bool Alive(const ff::Handle<Figure>& figure) {
    return figure && !figure->IsDestroyRequested() && !figure->IsDied;
}

// The living figure of `side` that `better` prefers; the earliest on a tie.
template <class Better>
Figure* Pick(const std::vector<ff::Handle<Figure>>& side, Better better) {
    Figure* chosen = nullptr;
    for (const ff::Handle<Figure>& f : side)
        if (Alive(f) && (!chosen || better(*f, *chosen))) chosen = f.Get();
    return chosen;
}

}  // namespace

// Leaves CurrentEnemySideFightPattern pointing into EnemySideFightPatterns or at
// EnemySideLoopPattern, so the vector must not be resized while a fight uses it.
void EnemySideFightManager::Initialize() {
    const int level = DataManager::CurrentLevel();
    const int handMade = static_cast<int>(EnemySideFightPatterns.size());
    if (level >= 0 && level < handMade) {
        CurrentEnemySideFightPattern = &EnemySideFightPatterns[level];
        return;
    }
    FightGameplayManager* fight = FightGameplayManager::Instance();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    std::vector<const FigureSO*> kinds;
    // Kinds without enemy templates are left out here, because SpawnEnemySide could only skip
    // them.
    if (inventory)
        for (const auto& so : inventory->AllFigureSOs)
            if (so && !so->EnemyFigures.empty()) kinds.push_back(so.get());
    const int maps = fight ? static_cast<int>(fight->Maps.size()) : 1;
    const int mapNo = ff::Random::Range(0, std::max(1, maps));
    const int count = ff::Random::Range(1, kMostEnemies + 1);
    EnemySideLoopPattern = GenerateLoopPattern(level, count, kinds);
    // Set after the assignment above, which replaces the whole pattern, map number included.
    EnemySideLoopPattern.MapNo = mapNo;
    CurrentEnemySideFightPattern = &EnemySideLoopPattern;
}

EnemySideFightPatternSO EnemySideFightManager::GenerateLoopPattern(
    int level, int count, const std::vector<const FigureSO*>& kinds) const {
    EnemySideFightPatternSO pattern;
    pattern.IsRandomPattern = true;
    // The first generated level already counts as step 2: with 10 hand-made levels, level 10 gives
    // 10 + 2 - 10 = 2, so a first total of 30 and an increase of 4 make 38.
    const int steps = level + 2 - static_cast<int>(EnemySideFightPatterns.size());
    const int totalPower = FirstLoopLevelTotalPower + LoopLevelPowerIncrease * steps;
    const int totalPrize = FirstLoopLevelTotalPrize + LoopLevelPrizeIncrease * steps;
    count = std::clamp(count, 1, kMostEnemies);
    const int powerShare = static_cast<int>(std::floor(static_cast<double>(totalPower) / count));
    const int prizeShare = static_cast<int>(std::floor(static_cast<double>(totalPrize) / count));
    std::vector<const FigureSO*> candidates = kinds;
    int remainingPower = totalPower;
    int remainingPrize = totalPrize;
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        // No kind appears more than twice.
        for (const EnemySideFightPatternSO::EnemyInfo& info : pattern.EnemyInfos) {
            const auto uses = std::count_if(pattern.EnemyInfos.begin(), pattern.EnemyInfos.end(),
                                            [&info](const EnemySideFightPatternSO::EnemyInfo& o) {
                                                return o.FigureSO == info.FigureSO;
                                            });
            auto at = std::find(candidates.begin(), candidates.end(), info.FigureSO);
            // Each pass of the outer loop adds one entry, so at most one more kind can reach the
            // limit before the next pass and one removal is enough.
            if (uses >= kMostOfOneKind && at != candidates.end()) {
                candidates.erase(at);
                break;
            }
        }
        // Two kinds allow only four entries, so a count of 5 then ends with four enemies.
        if (candidates.empty()) break;
        const FigureSO* kind =
            candidates[ff::Random::Range(0, static_cast<int>(candidates.size()))];
        int power = remainingPower;
        // With 40 over 5 enemies the share is 8, and the fifth enemy finds exactly 8 left and
        // takes it without a roll.
        if (remainingPower - powerShare > 0) {
            // A share of 7 rolls 6, 7 or 8, as the upper bound is excluded. The clamp keeps a
            // share of 1 or less from giving an enemy no power.
            power =
                std::clamp(ff::Random::Range(powerShare - 1, powerShare + 2), 1, powerShare + 2);
            remainingPower -= powerShare;
        }
        int prize = remainingPrize;
        if (remainingPrize > prizeShare) {
            prize = prizeShare;
            remainingPrize -= prizeShare;
        }
        pattern.EnemyInfos.push_back({kind, power, prize});
    }
    return pattern;
}

void EnemySideFightManager::SpawnEnemySide() {
    FightGameplayManager* fight = FightGameplayManager::Instance();
    Map* map = fight ? fight->CurrentMap.Get() : nullptr;
    // A filled figure list marks the line-up as spawned, so a second call adds nothing.
    if (!CurrentEnemySideFightPattern || !EnemySideInGameFigures.empty() || !map) return;
    for (const EnemySideFightPatternSO::EnemyInfo& info :
         CurrentEnemySideFightPattern->EnemyInfos) {
        if (!info.FigureSO || info.FigureSO->EnemyFigures.empty()) {
            ff::Debug::LogError(
                "EnemySideFightManager: a line-up entry names a figure kind "
                "without enemy templates; it is left out");
            continue;
        }
        MapSlot* slot = map->FirstFreeEnemySlot();
        if (!slot) {
            ff::Debug::LogError(
                "EnemySideFightManager: the map has fewer enemy slots than the "
                "line-up has enemies; the rest are left out");
            return;
        }
        const auto& templates = info.FigureSO->EnemyFigures;
        const ff::PrefabRef& chosen =
            templates[ff::Random::Range(0, static_cast<int>(templates.size()))];
        const ff::GameObject* prototype = chosen->Prototype();
        // Enemies keep their own template's rotation.
        ff::GameObject* object = chosen->Instantiate(
            map->gameObject(), slot->PlacementPosition(),
            prototype ? prototype->transform().rotation() : ff::Quaternion::Identity());
        auto* figure = object->GetComponent<Figure>();
        if (!figure) {
            ff::Destroy(object);
            continue;
        }
        fight->HookUp(*figure);
        const Figure* model = prototype ? prototype->GetComponent<Figure>() : nullptr;
        slot->AFigurePlacemented(figure);
        // The template's own ID goes before the kind's. AFigureDied later compares this ID with
        // the IDs of the line-up's kinds to find the prize.
        figure->Initialize(model ? model->ID : info.FigureSO->ID, false, info.Power);
        figure->PlacementedToAMapSlot(*slot);
        EnemySideInGameFigures.emplace_back(figure);
    }
}

void EnemySideFightManager::SelectAnAttackerAndAttack() {
    FightGameplayManager* fight = FightGameplayManager::Instance();
    if (!fight) return;
    // Both comparisons are strict, which keeps the first of equals: powers 5, 8 and 8 select the
    // second figure.
    Figure* attacker = Pick(EnemySideInGameFigures,
                            [](const Figure& a, const Figure& b) { return a.Power > b.Power; });
    Figure* target = Pick(fight->PlayerSideInGameFigures,
                          [](const Figure& a, const Figure& b) { return a.Power < b.Power; });
    if (attacker && target) attacker->Attack(*target);
    // Passed on even when no attack took place, since otherwise the fight would stay in the
    // enemy's tour.
    fight->PassTourTo(FightGameplayManager::TourStatuses::Player, false);
}
