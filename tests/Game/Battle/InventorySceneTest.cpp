// The inventory phase in the real game scene: shelves and walls for the collection, the
// dead-only shelves after a loss, prices, repair and power-up for gold, for the video and free.

#include <gtest/gtest.h>

#include "Game/Battle/Figure.h"
#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneMovementController.h"
#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Game/ScopeRecordingSettings.h"
#include "Platform/Render/MeshRenderer.h"

namespace game_test {
namespace {

// Plays the inventory phase through its manager and checks both the stored figures and gold and
// what the panels and shelves show. Apart from this first test, which calls static functions and
// needs no scene, each test saves its figures with Open, which then enters the phase. Most go on
// to select a holder, call the manager's methods as the buttons would, and read the result. Camera
// moves and videos take time, so frames must pass before their outcome is checked.
TEST(InventoryPlaceTest, HoldersFillAWallRowByRowThenTheNextWall) {
    // A 2 by 3 grid has 6 places, so index 7 lies on wall 7 / 6 = 1 with 1 left over: the second
    // place of the first row.
    const auto p = InventorySceneManager::PlaceOf(7, {2, 3});
    EXPECT_EQ(p.wall, 1);
    EXPECT_EQ(p.column, 1);
    EXPECT_EQ(p.row, 0);
    // An empty collection still gets one wall. Six figures fill it exactly, and the seventh opens
    // another.
    EXPECT_EQ(InventorySceneManager::WallsFor(0, 6), 1);
    EXPECT_EQ(InventorySceneManager::WallsFor(6, 6), 1);
    EXPECT_EQ(InventorySceneManager::WallsFor(7, 6), 2);
    // The price is 100 plus 25 for each point of power: 100 + 25 * 4 = 200.
    EXPECT_EQ(InventorySceneManager::CalculatePowerUpPrice(4), 200);
}

class InventorySceneTest : public GameTest {
  protected:
    struct Owned {
        std::string id;
        int power;
        bool dead;
    };
    // The order matters. The scene is loaded and run for a frame before its inventory instance is
    // fetched, and the figures, gold and after-loss flag are stored before the phase is entered,
    // because entering builds the shelves from them. The 40 frames let the entry finish.
    void Open(const std::vector<Owned>& figures, int gold = 1000, bool afterLoss = false) {
        LoadScene();
        Frames(1);
        FigureInventoryManager* inventory = FigureInventoryManager::Instance();
        for (const Owned& f : figures) {
            inventory->SaveFigureToInventoryInfo(f.id);
            inventory->SaveFigurePower(f.id, f.power);
            inventory->SaveFigureIsDeadStatus(f.id, f.dead);
        }
        DataManager::SetCurrency(gold);
        DataManager::SetLoadInventoryForRepair(afterLoss);
        inv = game()->InventorySceneManager.Get();
        game()->GoToInventoryScene(5);
        Frames(40);
    }
    // The list keeps an empty handle for a figure whose wall is not built, so null means either an
    // unknown ID or a figure out of view.
    InventoryFigureHolder* Holder(const std::string& id) {
        for (const auto& h : inv->InventoryFigureHolders)
            if (h && h->ID == id) return h.Get();
        return nullptr;
    }
    // A failed ASSERT leaves just this helper, and the calling test runs on.
    void Select(const std::string& id) {
        InventoryFigureHolder* h = Holder(id);
        ASSERT_NE(h, nullptr) << id;
        h->SelectThisFigureHolder();
        Frames(40);
    }
    int Power(const std::string& id) {
        return FigureInventoryManager::Instance()->GetFigurePower(id);
    }

    // Set by Open and pointing into the loaded scene, so after a TearDown it must not be used
    // until the next Open.
    InventorySceneManager* inv = nullptr;
};

TEST_F(InventorySceneTest, SixFiguresFitOneWallAndASeventhAddsOneWithArrows) {
    std::vector<Owned> six;
    for (int i = 1; i <= 6; ++i) six.push_back({"Archer_" + std::to_string(i), 9, false});
    Open(six);
    EXPECT_EQ(inv->FigureWalls.size(), 1u);
    EXPECT_EQ(inv->InventoryFigureHolders.size(), 6u);
    EXPECT_FALSE(inv->InventorySceneMovementController->ArrowsPanel->activeSelf());

    TearDown();
    SetUp();
    six.push_back({"Knight_7", 13, false});
    Open(six);
    ASSERT_EQ(inv->FigureWalls.size(), 2u);
    EXPECT_TRUE(inv->InventorySceneMovementController->ArrowsPanel->activeSelf());
    InventorySceneMovementController* mover = inv->InventorySceneMovementController.Get();
    EXPECT_FALSE(mover->LeftArrowButton->interactable());
    EXPECT_TRUE(mover->RightArrowButton->interactable());
    // Only the wall in view is built: the second and its figure come when the camera goes
    // there, and the first goes once it has arrived.
    EXPECT_FALSE(inv->FigureWalls[1]);
    EXPECT_EQ(Holder("Knight_7"), nullptr);
    mover->MoveToTargetDirection(1);
    // No frame has passed since the move was asked for: the target wall and its figures are built
    // at once, before the camera sets off.
    ASSERT_TRUE(inv->FigureWalls[1]);
    ASSERT_NE(Holder("Knight_7"), nullptr);
    EXPECT_NE(Holder("Archer_1"), nullptr);  // still in view as the camera leaves
    // The seventh stands on the second wall, at its first place.
    const ff::Vector3 first = inv->FigureWalls[1]->FirstFigurePos->transform().position();
    EXPECT_NEAR(Holder("Knight_7")->transform().position().x, first.x, 1e-3);
    Frames(40);
    EXPECT_EQ(Holder("Archer_1"), nullptr);
    EXPECT_NE(Holder("Knight_7"), nullptr);
    // Still one entry for each figure owned, with the first wall's six now empty.
    EXPECT_EQ(inv->InventoryFigureHolders.size(), 7u);
    EXPECT_TRUE(mover->LeftArrowButton->interactable());
    EXPECT_FALSE(mover->RightArrowButton->interactable());
    mover->MoveToTargetDirection(1);  // stays on the last wall
    EXPECT_EQ(mover->CurrentWallIndex, 1);
}

// A large collection builds what the camera can see: the wall in view, and while the camera
// moves, the walls it passes; wherever it stops, that wall's figures are the ones that stand.
TEST_F(InventorySceneTest, ALargeCollectionBuildsOnlyTheWallsInView) {
    std::vector<Owned> many;
    for (int i = 1; i <= 40; ++i) many.push_back({"Archer_" + std::to_string(i), 9, false});
    Open(many);
    ASSERT_EQ(inv->FigureWalls.size(), 7u);
    ASSERT_EQ(inv->InventoryFigureHolders.size(), 40u);
    // Checks that the standing figures belong to the given wall, by index / 6, and returns their
    // IDs in shelf order.
    auto built = [&](int wall) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < inv->InventoryFigureHolders.size(); ++i)
            if (const auto& h = inv->InventoryFigureHolders[i]) {
                EXPECT_EQ(static_cast<int>(i) / 6, wall) << h->ID;
                ids.push_back(h->ID);
            }
        int walls = 0;
        for (const auto& w : inv->FigureWalls) walls += w ? 1 : 0;
        EXPECT_EQ(walls, wall == 0 ? 1 : 2);  // the first wall is part of the scene
        return ids;
    };
    EXPECT_EQ(built(0).size(), 6u);

    InventorySceneMovementController* mover = inv->InventorySceneMovementController.Get();
    mover->MoveToTargetDirection(1);
    Frames(5);
    mover->MoveToTargetDirection(1);  // a second tap before the camera arrives
    // The second tap comes while the camera is still under way from wall 0 to 1, so walls 0, 1 and
    // 2 must stand together.
    for (int wall = 0; wall <= 2; ++wall) EXPECT_TRUE(inv->FigureWalls[wall]) << wall;
    Frames(40);
    // Wall 2 holds indices 12 to 17, so it begins with Archer_13.
    const std::vector<std::string> third = built(2);
    ASSERT_EQ(third.size(), 6u);
    EXPECT_EQ(third.front(), "Archer_13");

    for (int step = 0; step < 4; ++step) {
        mover->MoveToTargetDirection(1);
        Frames(40);
    }
    // Four more steps lead from wall 2 to wall 6, which holds the remaining 40 - 36 = 4 figures.
    const std::vector<std::string> last = built(6);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last.back(), "Archer_40");
    ff::Camera* camera = mover->Cam ? mover->Cam.Get() : ff::Camera::main();
    EXPECT_NEAR(camera->transform().position().x, mover->GetLastCamPos().x, 1e-3);
}

TEST_F(InventorySceneTest, AfterALossOnlyTheDeadStandAndOnlyTheyLookBroken) {
    Open({{"Archer_1", 9, false}, {"Knight_2", 13, true}, {"Nobody_3", 5, true}}, 1000, true);
    ASSERT_EQ(inv->InventoryFigureHolders.size(), 1u);  // a kind without a template is skipped
    EXPECT_TRUE(inv->OnlySpawnedDiedFigures);
    // Entering the phase uses up the flag, which is why the second entry below shows the living
    // too.
    EXPECT_FALSE(DataManager::LoadInventoryForRepair());
    InventoryFigureHolder* dead = Holder("Knight_2");
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE(dead->DeadInfoPanel->activeSelf());
    EXPECT_FALSE(dead->PowerText->gameObject()->activeSelf());
    int seeThrough = 0;
    for (auto* r : dead->Figure->GetComponentsInChildren<ff::MeshRenderer>(true))
        seeThrough += r->sharedMaterial() == dead->TransparentMat ? 1 : 0;
    EXPECT_GT(seeThrough, 0);

    // Entering again through the shop's button shows everyone; the living look as they are.
    game()->GoToInventoryScene(5);
    Frames(40);
    EXPECT_EQ(inv->InventoryFigureHolders.size(), 2u);
    InventoryFigureHolder* alive = Holder("Archer_1");
    ASSERT_NE(alive, nullptr);
    EXPECT_FALSE(alive->DeadInfoPanel->activeSelf());
    for (auto* r : alive->Figure->GetComponentsInChildren<ff::MeshRenderer>(true))
        EXPECT_NE(r->sharedMaterial(), alive->TransparentMat) << r->gameObject()->name();
}

TEST_F(InventorySceneTest, PowerUpForGoldRaisesThePowerAndThePrice) {
    Open({{"Archer_1", 4, false}}, 300);
    Select("Archer_1");
    EXPECT_TRUE(inv->FigureInViewPanel->activeSelf());
    EXPECT_TRUE(inv->InViewPowerUpButtonsGroup->activeSelf());
    EXPECT_FALSE(inv->InViewRepairButtonsGroup->activeSelf());
    EXPECT_EQ(inv->PowerUpPriceText->text(), "200");
    EXPECT_EQ(inv->InViewPowerText->text(), "Power: 4");
    inv->PowerUpSelectedFigure(false);
    EXPECT_EQ(Power("Archer_1"), 5);
    EXPECT_EQ(DataManager::Currency(), 100);
    EXPECT_EQ(inv->PowerUpPriceText->text(), "225");
    EXPECT_FALSE(inv->InViewPowerUpPurchaseButton->interactable());  // 100 < 225
    // Called directly, past the disabled button: the method itself must refuse when 100 gold does
    // not cover 225.
    inv->PowerUpSelectedFigure(false);
    EXPECT_EQ(Power("Archer_1"), 5);
    EXPECT_EQ(DataManager::Currency(), 100);
}

TEST_F(InventorySceneTest, RepairForGoldCostsAQuarterPackageAndRevivesThePaintedFigure) {
    Open({{"Archer_1", 4, true}}, 200);
    // Fixes the package price for this test and is set before Select, since the repair price is
    // worked out on selection. It is asked with the kind, Archer, and not with the figure's ID.
    inv->PackagePriceOf = [](const std::string& kind) -> std::optional<int> {
        return kind == "Archer" ? std::optional<int>(250) : std::nullopt;
    };
    Select("Archer_1");
    EXPECT_TRUE(inv->InViewRepairButtonsGroup->activeSelf());
    // A quarter of 250 rounds down to 62, and the power adds 25 * 4 = 100, making 162.
    EXPECT_EQ(inv->RepairPriceForInViewFigure, 62 + 100);
    inv->PowerUpSelectedFigure(false);  // no power-up for the dead
    EXPECT_EQ(Power("Archer_1"), 4);
    inv->RepairSelectedFigure(false);
    EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus("Archer_1"));
    EXPECT_EQ(DataManager::Currency(), 200 - 162);
    EXPECT_FALSE(inv->InViewRepairButtonsGroup->activeSelf());
    EXPECT_TRUE(inv->InViewPowerUpButtonsGroup->activeSelf());
    InventoryFigureHolder* h = Holder("Archer_1");
    EXPECT_FALSE(h->DeadInfoPanel->activeSelf());
    EXPECT_EQ(h->Figure->ID, "Archer_1");
    inv->RepairSelectedFigure(false);  // living now: nothing more is charged
    EXPECT_EQ(DataManager::Currency(), 38);
}

// Powers a damaged store may hold: a negative one must not price a repair below its base (a
// repair that paid the player), one near the int limit must not wrap a price or the power.
TEST_F(InventorySceneTest, StoredPowersAtTheEdgeGiveHonestPrices) {
    Open({{"Archer_1", 4, true}, {"Archer_2", 4, false}}, 1000);
    // Written to the raw keys after Open, which has already saved an ordinary power for both
    // figures.
    ff::Settings::SetInt("Archer_1?Power", -40);
    ff::Settings::SetInt("Archer_2?Power", INT32_MAX);
    inv->PackagePriceOf = [](const std::string&) -> std::optional<int> { return 250; };
    Select("Archer_1");
    // The power of -40 counts as 0. Taken as it stands, it would give 62 - 1000 = -938, a price
    // that adds gold.
    EXPECT_EQ(inv->RepairPriceForInViewFigure, 62);
    inv->RepairSelectedFigure(false);
    EXPECT_EQ(DataManager::Currency(), 1000 - 62);
    inv->ExitFromFigureView();
    Frames(40);

    Select("Archer_2");
    EXPECT_EQ(inv->InViewPowerText->text(), "Power: 1000000");
    // The power is read as 1000000, so the price is 25000100 and fits an int, where 25 * INT32_MAX
    // would overflow.
    EXPECT_EQ(inv->PowerUpPriceForInViewFigure, 100 + 25 * 1000000);
    EXPECT_FALSE(inv->InViewPowerUpPurchaseButton->interactable());
    inv->PowerUpSelectedFigure(false);
    EXPECT_EQ(DataManager::Currency(), 1000 - 62);
    inv->PowerUp(std::nullopt);
    EXPECT_EQ(ff::Settings::GetInt("Archer_2?Power"), DataManager::MostPower);
}

TEST_F(InventorySceneTest, TheFreeRepairIsSavedWithTheEndOfItsTutorial) {
    auto recording = std::make_unique<ScopeRecordingSettings>();
    // The reference is taken before the store is moved away. It stays valid because the move hands
    // over the pointer and the object itself stays where it is.
    ScopeRecordingSettings& store = *recording;
    ff::Settings::UseBackend(std::move(recording));
    Open({{"Archer_1", 4, true}}, 0, true);
    Select("Archer_1");
    inv->RepairForFree();
    EXPECT_TRUE(DataManager::IsRepairTutorialCompleted());
    EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus("Archer_1"));
    // Equal transaction numbers show that both keys were written in one transaction, so the repair
    // cannot be kept without the end of the tutorial, or the other way round.
    const int repair = store.TransactionOf("Archer_1?IsDead");
    EXPECT_GT(repair, ScopeRecordingSettings::kNoTransaction);
    EXPECT_EQ(store.TransactionOf("IsRepairTutorialCompleted"), repair);
}

TEST_F(InventorySceneTest, WatchedVideosRepairAndPowerUpWithoutGold) {
    Open({{"Archer_1", 4, true}}, 0);
    Select("Archer_1");
    EXPECT_FALSE(inv->InViewRepairPurchaseButton->interactable());
    // With true the video pays. The repair is checked after 90 frames, once the video has had time
    // to end.
    inv->RepairSelectedFigure(true);
    EXPECT_FALSE(inv->InViewRepairRewardedButton->interactable());  // while the video plays
    Frames(90);
    EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus("Archer_1"));
    inv->PowerUpSelectedFigure(true);
    Frames(90);
    EXPECT_EQ(Power("Archer_1"), 5);
    EXPECT_TRUE(inv->InViewPowerUpRewardButton->interactable());
    EXPECT_EQ(DataManager::Currency(), 0);
}

TEST_F(InventorySceneTest, TheFreePowerUpReachesSixButNeverLowersAPower) {
    struct Case {
        int before, after;
    };
    // Each call adds one point up to 6. The case of 9 guards against a plain cap at 6, which would
    // take 3 points away.
    for (const Case c : {Case{4, 5}, Case{5, 6}, Case{6, 6}, Case{9, 9}}) {
        SCOPED_TRACE(c.before);
        TearDown();
        SetUp();
        Open({{"Archer_1", c.before, false}});
        Select("Archer_1");
        inv->FreePowerUp();
        EXPECT_EQ(Power("Archer_1"), c.after);
    }
}

TEST_F(InventorySceneTest, LeavingTheCloseViewShowsTheShelvesAgain) {
    Open({{"Archer_1", 4, false}, {"Knight_2", 13, false}});
    Select("Archer_1");
    EXPECT_FALSE(Holder("Knight_2")->gameObject()->activeSelf());
    Holder("Knight_2")->SelectThisFigureHolder();  // ignored while one is in view
    EXPECT_EQ(inv->SelectedFigureHolder.Get(), Holder("Archer_1"));
    inv->PowerUpSelectedFigure(false);
    inv->ExitFromFigureView();
    Frames(40);
    EXPECT_EQ(inv->SelectedFigureHolder.Get(), nullptr);
    EXPECT_TRUE(Holder("Knight_2")->gameObject()->activeSelf());
    EXPECT_TRUE(inv->FigureWallsPanel->activeSelf());
    // The holder's own label must follow the power-up made in the close view, from 4 to 5.
    EXPECT_EQ(Holder("Archer_1")->PowerText->text(), "5");
}

}  // namespace
}  // namespace game_test
