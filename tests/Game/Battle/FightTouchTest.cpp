// The fight's touch controls, driven through scripted touches: placement by drag, aiming with
// the arrow, and the touches that must do nothing.

#include <gtest/gtest.h>

#include "Game/Battle/BattleFixture.h"
#include "Platform/Input/Input.h"

namespace game_test {
namespace {

using Tour = FightGameplayManager::TourStatuses;

class FightTouchTest : public BattleTest {
  protected:
    // Two player figures waiting, enemies of power 3 and 4 on slots 0 and 1.
    void StartFight() {
        DataManager::SetPlayerFigureInventory("Bear_1#Bear_2#");
        inventory->SaveFigurePower("Bear_1", 6);
        inventory->SaveFigurePower("Bear_2", 7);
        EnemySideFightPatternSO pattern;
        pattern.EnemyInfos = {{bear.get(), 3, 10}, {bear.get(), 4, 10}};
        enemies->EnemySideFightPatterns = {pattern};
        fight->Initialize();
        Seconds(2.5f);
        ASSERT_EQ(fight->PlayerSideFigureInventory.size(), 2u);
        ASSERT_EQ(enemies->EnemySideInGameFigures.size(), 2u);
    }
    static ff::Vector2 Screen(ff::Vector3 world) {
        const ff::Vector3 p = ff::Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    static ff::Vector3 Body(const Figure& f) {
        return f.transform().position() + ff::Vector3{0, 1, 0};
    }
    ff::Vector3 SlotPoint(int slot) { return map->MapSlots[slot]->PlacementPosition(); }
    void Drag(ff::Vector3 from, ff::Vector3 to) {
        ff::TouchScript script;
        script.Press(0, Screen(from)).Drag(0, 10, Screen(from), Screen(to)).Release(11);
        ff::Input::PlayScript(script);
        Frames(13);
    }
    Figure* Waiting(size_t i) { return fight->PlayerSideFigureInventory[i].Get(); }
    // Both waiting figures placed, on slots 6 and 8; the player's tour.
    void PlaceBoth() {
        Drag(Body(*Waiting(0)), SlotPoint(6));
        Seconds(0.5f);
        Drag(Body(*Waiting(1)), SlotPoint(8));
        Seconds(0.5f);
        ASSERT_EQ(fight->TourStatus, Tour::Player);
    }
    // The tile's edge nearest the camera, which no figure covers: a ray there hits the slot.
    ff::Vector3 SlotEdge(int slot) { return SlotPoint(slot) + ff::Vector3{0, 0, -0.8f}; }
};

TEST_F(FightTouchTest, AFigureDroppedWhereItMayNotStandFliesBackAndTheLastPlacementStartsTheFight) {
    StartFight();
    Figure* first = Waiting(0);
    const ff::Vector3 home = first->transform().position();
    const struct {
        const char* where;
        ff::Vector3 point;
    } refused[] = {
        {"an enemy's slot", SlotPoint(1)},
        {"a slot for nobody", SlotPoint(4)},
        {"beside the map", {9, 0, 9}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.where);
        Drag(Body(*first), r.point);
        Seconds(0.5f);
        EXPECT_FALSE(first->IsInGame);
        EXPECT_NEAR(ff::Vector3::Distance(first->transform().position(), home), 0.0f, 0.01f);
    }
    Drag(Body(*first), SlotPoint(7));
    EXPECT_TRUE(first->IsInGame);
    EXPECT_EQ(map->MapSlots[7]->Figure.Get(), first);
    EXPECT_EQ(fight->TourStatus, Tour::Placement);  // one still waits
    Seconds(0.5f);

    Figure* second = Waiting(1);
    const ff::Vector3 secondHome = second->transform().position();
    Drag(Body(*second), SlotPoint(7));  // taken
    Seconds(0.5f);
    EXPECT_FALSE(second->IsInGame);
    EXPECT_NEAR(ff::Vector3::Distance(second->transform().position(), secondHome), 0.0f, 0.01f);
    Drag(Body(*second), SlotPoint(3));  // open to either side
    EXPECT_TRUE(second->IsInGame);
    EXPECT_TRUE(fight->IsPlacementCompleted);
    EXPECT_EQ(fight->TourStatus, Tour::Player);
}

TEST_F(FightTouchTest, OnlyADragFromThePlayersOwnFigureToAnEnemyLaunchesAnAttack) {
    StartFight();
    Drag(Body(*Waiting(0)), SlotPoint(6));
    Seconds(0.5f);
    Drag(Body(*Waiting(1)), SlotPoint(8));
    Seconds(0.5f);
    ASSERT_EQ(fight->TourStatus, Tour::Player);
    Figure* enemyA = enemies->EnemySideInGameFigures[0].Get();
    Figure* enemyB = enemies->EnemySideInGameFigures[1].Get();

    // From an enemy's slot onto another enemy: the player may not set enemies on each other.
    Drag(SlotPoint(0), Body(*enemyB));
    EXPECT_EQ(fight->TourStatus, Tour::Player);
    // Released over its own slot, or over another of the player's slots: nothing.
    Drag(SlotPoint(6), SlotPoint(6));
    Drag(SlotPoint(6), SlotPoint(8));
    EXPECT_EQ(fight->TourStatus, Tour::Player);
    Seconds(1.0f);
    EXPECT_EQ(enemyA->Power, 3);
    EXPECT_EQ(enemyB->Power, 4);

    // Released over an enemy's body: the figure on the slot attacks it.
    Drag(SlotPoint(6), Body(*enemyB));
    EXPECT_EQ(fight->TourStatus, Tour::Wait);
    EXPECT_FALSE(fight->CurrentSelectedMapSlot);
    // A touch during the pause does nothing, its end neither.
    Drag(SlotPoint(8), Body(*enemyA));
    Seconds(1.0f);
    EXPECT_EQ(enemyA->Power, 3);
}

TEST_F(FightTouchTest, AnAimStartsAnywhereOnThePlayersFigureAndNeverOnAnEnemyOrItsSlot) {
    StartFight();
    PlaceBoth();
    Figure* mine = map->MapSlots[6]->Figure.Get();
    ASSERT_NE(mine, nullptr);
    const struct {
        const char* where;
        ff::Vector3 from;
        bool aims;
    } cases[] = {
        {"the player's figure's torso", Body(*mine), true},
        {"the player's figure's head", Body(*mine) + ff::Vector3{0, 0.4f, 0}, true},
        {"the player's slot", SlotEdge(6), true},
        {"an enemy's body", Body(*enemies->EnemySideInGameFigures[0]), false},
        {"an enemy's slot", SlotEdge(0), false},
        {"an empty slot", SlotEdge(7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ff::TouchScript script;
        script.Press(0, Screen(c.from))
            .Drag(0, 4, Screen(c.from), Screen(c.from) + ff::Vector2{0, 40});
        ff::Input::PlayScript(script);
        Frames(4);
        EXPECT_EQ(fight->CurrentSelectedMapSlot.Get() != nullptr, c.aims);
        if (c.aims) {
            EXPECT_EQ(fight->CurrentSelectedMapSlot.Get(), map->MapSlots[6].Get());
        }
        ff::TouchScript lift;
        lift.Release(0);
        ff::Input::PlayScript(lift);
        Frames(2);
        EXPECT_EQ(fight->TourStatus, Tour::Player);
    }
    // Dragged from the torso to an enemy's body: the attack the screen asks for.
    ff::Handle<Figure> enemy = enemies->EnemySideInGameFigures[1].Get();
    Drag(Body(*mine), Body(*enemy));
    EXPECT_EQ(fight->TourStatus, Tour::Wait);
    Seconds(1.0f);
    EXPECT_TRUE(Gone(enemy)) << "the blow of 6 or 7 breaks the enemy of 4";
}

TEST_F(FightTouchTest, ReleasingTheArrowOverTheSlotAnEnemyStandsOnAttacksIt) {
    StartFight();
    Drag(Body(*Waiting(0)), SlotPoint(6));
    Seconds(0.5f);
    Drag(Body(*Waiting(1)), SlotPoint(8));
    Seconds(0.5f);
    ff::Handle<Figure> enemy = enemies->EnemySideInGameFigures[1].Get();  // on slot 1
    ASSERT_EQ(enemy->MapSlot.Get(), map->MapSlots[1].Get());
    // The slot's front edge, below the figure's body.
    Drag(SlotPoint(8), SlotPoint(1) + ff::Vector3{0, 0, -0.8f});
    EXPECT_EQ(fight->TourStatus, Tour::Wait);
    Seconds(0.5f);
    EXPECT_TRUE(Gone(enemy));
}

}  // namespace
}  // namespace game_test
