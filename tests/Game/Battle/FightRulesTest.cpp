// Blows, counter-damage and deaths as they play out in time, the enemy's choice of attack,
// the end of a fight, its prize and score, and which figures of the collection fight.

#include <gtest/gtest.h>

#include "Game/Battle/BattleFixture.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/ScopeRecordingSettings.h"

namespace game_test {
namespace {

using Tour = FightGameplayManager::TourStatuses;

class FightRulesTest : public BattleTest {};

TEST_F(FightRulesTest, AMeleeBlowLandsAtOnceAndTheCounterDamageAfterTheReturn) {
    struct Case {
        int attacker, target;
        int targetAfter, attackerAfter;  // powers; 0 or less means dead
    };
    const Case cases[] = {
        {10, 4, -6, 6},  // the target falls; the attacker still pays its full pre-blow power
        {5, 5, 0, 0},    // equal powers: both are gone
        {3, 8, 5, -5},   // the attacker breaks on the counter-damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attacker) + " on " + std::to_string(c.target));
        Figure* attacker = Stand(bear, true, c.attacker, 6);
        Figure* target = Stand(bear, false, c.target, 0);
        ff::Handle<Figure> a = attacker, t = target;
        attacker->Attack(*target);
        Seconds(0.45f);  // the jump has landed
        EXPECT_TRUE(c.targetAfter <= 0 ? Gone(t) : t->Power == c.targetAfter);
        EXPECT_EQ(a->Power, c.attacker) << "counter-damage waits for the label";
        Seconds(1.2f);  // back on its slot and the label has flown back
        if (c.attackerAfter <= 0) {
            EXPECT_TRUE(a->IsDied);
            EXPECT_FALSE(a->gameObject()->activeSelf());  // a fallen player figure is put away
            EXPECT_FALSE(map->MapSlots[6]->Figure);       // and its slot is free again
            EXPECT_TRUE(map->MapSlots[6]->IsAFigurePlacementedHere);
        } else {
            EXPECT_EQ(a->Power, c.attackerAfter);
        }
        Frames(2);
        // Clear the board for the next case.
        for (auto& f : fight->PlayerSideInGameFigures) ff::Destroy(f->gameObject());
        for (auto& f : enemies->EnemySideInGameFigures) ff::Destroy(f->gameObject());
        fight->PlayerSideInGameFigures.clear();
        fight->PlayerSideDiedFigures.clear();
        enemies->EnemySideInGameFigures.clear();
        Frames(1);
        for (auto& slot : map->MapSlots) slot->Figure.Reset();
    }
}

TEST_F(FightRulesTest, ARangedAttackerPaysNothingAndItsMissileLandsAfterItIsGone) {
    Figure* ranger = Stand(owl, true, 6, 6);
    Figure* target = Stand(bear, false, 10, 0);
    ranger->Attack(*target);
    ff::Destroy(ranger->gameObject());  // the shooter goes while its missile flies
    Seconds(0.5f);
    EXPECT_EQ(target->Power, 4);
    Figure* second = Stand(owl, true, 6, 7);
    second->Attack(*target);
    Seconds(2.0f);
    EXPECT_EQ(second->Power, 6);  // no counter-damage for a ranged blow
    EXPECT_TRUE(enemies->EnemySideInGameFigures.empty());
}

TEST_F(FightRulesTest, ATargetThatFallsBeforeTheMeleeBlowLandsCostsTheAttackerNothing) {
    Figure* melee = Stand(bear, true, 9, 6);
    Figure* ranger = Stand(owl, true, 20, 7);
    Figure* target = Stand(bear, false, 8, 0);
    ff::Handle<Figure> t = target;
    ranger->Attack(*target);  // lands after 0.35 s
    Seconds(0.1f);
    melee->Attack(*target);  // lands 0.3 to 0.4 s later, on a figure already gone
    Seconds(2.0f);
    EXPECT_TRUE(Gone(t));
    EXPECT_EQ(melee->Power, 9);
    EXPECT_TRUE(enemies->EnemySideInGameFigures.empty());
    const int score = DataManager::BattleScoreOfLastFight();  // booked once
    EXPECT_GE(score, 8 * 80);
    EXPECT_LE(score, 8 * 100);
}

TEST_F(FightRulesTest, ADeathIsBookedOnceWhenTwoBlowsLandOnAFallenFigure) {
    Figure* target = Stand(bear, true, 3, 6, "Bear_6");
    target->DecreasePower(5, false);
    target->DecreasePower(5, false);
    target->Die();
    EXPECT_EQ(fight->PlayerSideDiedFigures.size(), 1u);
    const int score = DataManager::BattleScoreOfLastFight();
    EXPECT_GE(score, -3 * 50);
    EXPECT_LE(score, -3 * 40);
}

TEST_F(FightRulesTest, AMeleeAttackerDestroyedMidJumpLandsNoBlow) {
    Figure* melee = Stand(bear, false, 9, 0);
    Figure* target = Stand(bear, true, 4, 6);
    melee->Attack(*target);
    Seconds(0.1f);
    ff::Destroy(melee->gameObject());
    Seconds(2.0f);
    EXPECT_EQ(target->Power, 4);
    EXPECT_FALSE(target->IsDied);
}

TEST_F(FightRulesTest, TheLastEnemyFallingOnThePlayersTourWinsAndPaysItsPrizeAfterItIsGone) {
    EnemySideFightPatternSO pattern;
    pattern.EnemyInfos = {{bear.get(), 3, 25}, {bear.get(), 7, 99}};
    enemies->CurrentEnemySideFightPattern = &pattern;
    fight->CurrentMap = map;
    fight->TourStatus = Tour::Player;
    Figure* player = Stand(owl, true, 6, 6);
    Figure* enemy = Stand(bear, false, 3, 0);
    ff::Handle<Figure> e = enemy;
    fight->DoAttackWithSelectedFigureToTargetFigure(*player, *enemy);
    fight->TourStatus = Tour::Wait;
    Seconds(0.5f);
    EXPECT_FALSE(e);  // destroyed at its death
    Seconds(0.6f);
    // Both enemies are of one kind: the first matching entry's prize is paid.
    EXPECT_EQ(CurrencyManager::Instance()->InGameCurrency, 25);
    EXPECT_TRUE(results.empty()) << "decided only after the pause";
    Seconds(1.5f);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(fight->TourStatus, Tour::Wait);
    EXPECT_EQ(player->Power, 6);  // the enemy never had its tour
}

TEST_F(FightRulesTest, AnEnemyBrokenByItsCounterDamageJustBeforeTheWinIsPaidWithTheWin) {
    EnemySideFightPatternSO pattern;
    pattern.EnemyInfos = {{bear.get(), 3, 25}};
    enemies->CurrentEnemySideFightPattern = &pattern;
    fight->CurrentMap = map;
    Figure* player = Stand(owl, true, 10, 6);
    Figure* enemy = Stand(bear, false, 3, 0);
    // The tour's pause runs out before the enemy's prize does: it breaks on the counter-damage
    // of its own attack about 1.5 s in, and its prize follows half a second later.
    fight->PassTourTo(Tour::Player, false);
    Seconds(0.25f);
    enemy->Attack(*player);
    for (int i = 0; i < 60 * 3 && results.empty(); ++i) Frames(1);
    ASSERT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(CurrencyManager::Instance()->InGameCurrency, 0) << "the prize is still on its way";
    EXPECT_EQ(DataManager::Currency(), 150 + 25);
    Seconds(0.5f);
    EXPECT_EQ(CurrencyManager::Instance()->InGameCurrency, 25);
    EXPECT_EQ(DataManager::Currency(), 150 + 25);  // shown, not paid twice
}

TEST_F(FightRulesTest, TheEnemysStrongestAttacksThePlayersWeakestTheEarliestOnATie) {
    fight->CurrentMap = map;
    Stand(bear, false, 7, 0);
    Figure* strong = Stand(bear, false, 9, 1);
    Stand(bear, false, 9, 2);
    Figure* p0 = Stand(bear, true, 4, 6);
    Figure* weakest = Stand(bear, true, 3, 7);
    Figure* p2 = Stand(bear, true, 3, 8);
    ff::Handle<Figure> w = weakest;
    const ff::Vector3 home = strong->transform().position();
    enemies->EnemyTurnBegan();
    Seconds(0.2f);
    EXPECT_NE(strong->transform().position(), home) << "the first of the strongest jumps";
    Seconds(2.0f);
    EXPECT_TRUE(w->IsDied);
    EXPECT_EQ(p0->Power, 4);
    EXPECT_EQ(p2->Power, 3);
    EXPECT_EQ(strong->Power, 6);  // paid the weakest's power
    EXPECT_EQ(fight->TourStatus, Tour::Player);
}

TEST_F(FightRulesTest, APlayersFallMarksTheFigureDeadAndALostFightCanBeRevivedOnItsSlot) {
    fight->CurrentMap = map;
    fight->TourStatus = Tour::Wait;
    inventory->SaveFigurePower("Bear_7", 12);
    Figure* player = Stand(bear, true, 2, 7, "Bear_7");
    Figure* enemy = Stand(bear, false, 9, 0);
    enemy->Attack(*player);
    fight->PassTourTo(Tour::Player, false);
    Seconds(2.2f);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_TRUE(inventory->GetFigureIsDeadStatus("Bear_7"));
    EXPECT_TRUE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
    const int score = DataManager::BattleScoreOfLastFight();
    EXPECT_LE(score, -2 * 40);
    EXPECT_GE(score, -2 * 50);
    EXPECT_EQ(enemy->Power, 7);

    fight->ContinueGameWithRewarded();
    ASSERT_EQ(fight->PlayerSideInGameFigures.size(), 1u);
    Figure* revived = fight->PlayerSideInGameFigures[0].Get();
    EXPECT_NE(revived, player);  // a new copy; the fallen one stays put away
    EXPECT_EQ(revived->Power, 12);
    EXPECT_EQ(map->MapSlots[7]->Figure.Get(), revived);
    EXPECT_FALSE(inventory->GetFigureIsDeadStatus("Bear_7"));
    EXPECT_EQ(fight->TourStatus, Tour::Player);
    EXPECT_TRUE(game()->GameState);
    EXPECT_EQ(DataManager::BattleScoreOfLastFight(), score);
    EXPECT_EQ(enemy->Power, 7);
    fight->ContinueGameWithRewarded();  // a second press changes nothing
    EXPECT_EQ(fight->PlayerSideInGameFigures.size(), 1u);
}

TEST_F(FightRulesTest, TheFightTakesAwayTheFigureLeftStandingByThePosing) {
    FigurePosingGameplayManager* posing = game()->FigurePosingGameplayManager.Get();
    ASSERT_NE(posing, nullptr);
    ff::Handle<ff::GameObject> posed = ff::GameObject::Create("Posed figure");
    posing->CurrentFigure = posed->AddComponent<PosingFigure>();
    fight->Initialize();
    Frames(1);
    EXPECT_FALSE(posed) << "the posing model stays in the fight's scene";
    EXPECT_FALSE(posing->CurrentFigure);
}

TEST_F(FightRulesTest, AFightStartAndARevivalSaveTheirFlagsTogether) {
    auto recording = std::make_unique<ScopeRecordingSettings>();
    ScopeRecordingSettings& store = *recording;
    ff::Settings::UseBackend(std::move(recording));
    EnemySideFightPatternSO empty;
    enemies->EnemySideFightPatterns = {empty};
    fight->Initialize();
    const int start = store.TransactionOf("BattleScoreOfLastFight");
    EXPECT_GT(start, ScopeRecordingSettings::kNoTransaction);
    EXPECT_EQ(store.TransactionOf("IsSomePlayerSideFiguresDiedInLastFight"), start);

    fight->CurrentMap = map;
    fight->TourStatus = Tour::Wait;
    inventory->SaveFigurePower("Bear_7", 12);
    Figure* player = Stand(bear, true, 2, 7, "Bear_7");
    Stand(bear, false, 9, 0)->Attack(*player);
    fight->PassTourTo(Tour::Player, false);
    Seconds(2.2f);
    ASSERT_TRUE(inventory->GetFigureIsDeadStatus("Bear_7"));
    fight->ContinueGameWithRewarded();
    ASSERT_FALSE(inventory->GetFigureIsDeadStatus("Bear_7"));
    const int revival = store.TransactionOf("Bear_7?IsDead");
    EXPECT_GT(revival, start);
    EXPECT_EQ(store.TransactionOf("IsSomePlayerSideFiguresDiedInLastFight"), revival);
    EXPECT_EQ(store.TransactionOf("LoadInventoryForRepair"), revival);
}

TEST_F(FightRulesTest, TheFiveNewestLivingFiguresOfKnownKindsAreLoaded) {
    DataManager::SetPlayerFigureInventory("Bear_1#Owl_2#Bear_3#Ghost_4#Owl_5#Bear_6#Owl_7#Bear_8#");
    inventory->SaveFigureIsDeadStatus("Owl_7", true);
    for (const char* id : {"Bear_1", "Owl_2", "Bear_3", "Owl_5", "Bear_6", "Owl_7", "Bear_8"})
        inventory->SaveFigurePower(id, 6);
    EnemySideFightPatternSO empty;
    enemies->EnemySideFightPatterns = {empty};
    fight->Initialize();
    Seconds(2.5f);
    std::vector<std::string> loaded;
    for (const auto& f : fight->PlayerSideFigureInventory) loaded.push_back(f->ID);
    // Ghost has no template: it sits the fight out, and is no empty figure either.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Bear_8", "Bear_6", "Owl_5", "Bear_3", "Owl_2"}));
    EXPECT_EQ(fight->PlayerSideFigureInventory[0]->transform().position(),
              map->PlayerSideSpawnPoints[0]->transform().position());
}

}  // namespace
}  // namespace game_test
