// A new player's first sessions played headless through touches: the first level led step by
// step (shop, opening, merging, painting, posing, fight, end screen, rank view), the blockers
// that keep the steps in order, the power-up of the second level, and the repair tutorial
// after the first fight with losses.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/DataManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/UI/UI.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFirstLevelSteps = 16;

class TutorialE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = (fs::temp_directory_path() / ("figforge-tutorial-" + std::to_string(::getpid())))
                      .string();
        fs::remove_all(dataDir);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        fs::remove_all(dataDir);
    }

    static TutorialManager& tutorial() { return *TutorialManager::Instance(); }
    static int step() { return tutorial().CurrentTutorialStepNo; }
    static FigurePackageShoppingManager& shop(ProgramRun& run) {
        return *run.game().FigurePackageShoppingManager;
    }
    static void TapHolder(ProgramRun& run, size_t holder) {
        run.TapAt(run.ScreenOf(shop(run).CardHolders[holder]->transform().position() +
                               ff::Vector3{0, 1, 0}));
    }

    // Plays the whole first level as the hints ask; returns the crafted figure's ID.
    std::string PlayFirstLevel(ProgramRun& run);

    std::string dataDir;
};

std::string TutorialE2ETest::PlayFirstLevel(ProgramRun& run) {
    EXPECT_TRUE(tutorial().IsInTutorial);
    EXPECT_EQ(step(), 0);
    EXPECT_TRUE(run.Shows("TutorialHolderText"));

    // Shop. Until a holder is chosen the fight and inventory buttons and the other holders
    // are covered; a press there changes nothing.
    run.Tap("FightButton");
    run.Tap("InventoryButton");
    TapHolder(run, 1);
    EXPECT_EQ(run.phase(), 0);
    EXPECT_FALSE(run.Shows("NoAvailableFigureNotice"));
    EXPECT_EQ(shop(run).SelectedCardHolder.Get(), nullptr);
    EXPECT_EQ(step(), 0);
    TapHolder(run, 0);
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(run.Shows("TutorialBuyArrow"));
    EXPECT_FALSE(run.Shows("TutorialHolderHand"));
    TapHolder(run, 2);  // the other holders stay covered
    EXPECT_EQ(shop(run).SelectedCardHolder.Get(), shop(run).CardHolders[0].Get());
    run.Tap("BuyWithGoldButton");
    run.Seconds(1.0f);
    EXPECT_TRUE(run.Shows("TutorialSwipeHand"));
    // The take button waits for the swipe, so the swipe's step cannot be skipped.
    EXPECT_FALSE(run.Shows("PickPackageButton"));
    run.SwipePackage();
    EXPECT_EQ(step(), 2);
    EXPECT_TRUE(run.Shows("TutorialTakeArrow"));
    run.PickPackage();
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(run.phase(), 1);
    EXPECT_EQ(DataManager::Currency(), DataManager::DefaultCurrencyAmount - 100);
    const std::string figure = run.game().CurrentFigureID;
    run.Seconds(1.5f);
    EXPECT_TRUE(run.Shows("TutorialOpenHand"));

    // Opening and merging: the hand runs from the part that fits to its place.
    EXPECT_TRUE(run.OpenPackage());
    EXPECT_EQ(step(), 4);
    ff::GameObject* hand = run.engine().scene().Find("TutorialMergingHand");
    EXPECT_NE(hand, nullptr);
    if (hand) {
        const ff::Vector3 before = hand->transform().position();
        run.Seconds(0.3f);
        EXPECT_GT(ff::Vector3::Distance(before, hand->transform().position()), 0.05f);
    }
    EXPECT_TRUE(run.MergeAllParts());
    run.Seconds(1.5f);
    EXPECT_EQ(run.phase(), 2);

    // Painting: two colours taken while the hand shows, and only then the done button.
    EXPECT_EQ(step(), 6);
    run.Seconds(0.6f);
    EXPECT_TRUE(run.Shows("TutorialPaintingHand"));
    EXPECT_FALSE(run.Shows("DoneButton"));
    PaintingFigure* painted = run.game().DropPaintingGameplayManager->CurrentFigure.Get();
    EXPECT_NE(painted, nullptr);
    if (!painted) return figure;
    run.PaintPart(0, *painted->PaintableParts[0]);
    EXPECT_EQ(step(), 7);
    run.Seconds(1.0f);
    run.PaintPart(1, *painted->PaintableParts[1]);
    EXPECT_EQ(step(), 8);
    run.Seconds(1.0f);
    EXPECT_FALSE(run.Shows("TutorialPaintingHand"));
    EXPECT_TRUE(run.Shows("TutorialDoneArrow"));
    run.Tap("DoneButton");
    run.Seconds(1.5f);
    EXPECT_EQ(run.phase(), 3);

    // Posing: a hand for each pose, the last one included.
    EXPECT_EQ(step(), 9);
    EXPECT_TRUE(run.Shows("TutorialPosingHand"));
    EXPECT_TRUE(run.PoseToTheEnd());
    EXPECT_EQ(step(), 11);
    EXPECT_EQ(run.phase(), 4);

    // The fight: placement, the attack and the win each move the tutorial on.
    run.PlayFight();
    EXPECT_EQ(step(), 15);
    EXPECT_FALSE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
    run.Frames(110);
    // The win offers neither the decline nor the video, only the free multiplier.
    EXPECT_TRUE(run.Shows("SuccessUI"));
    EXPECT_TRUE(run.Shows("FreeGetCurrencyMultiplierButton"));
    EXPECT_TRUE(run.Shows("TutorialClaimArrow"));
    EXPECT_FALSE(run.Shows("SuccessNoThanksButton"));
    EXPECT_FALSE(run.Shows("SuccessRewardedButton"));
    // The fight's hands stay behind: the win panel does not cover them fully.
    EXPECT_FALSE(run.Shows("TutorialPlacementHand"));
    EXPECT_FALSE(run.Shows("TutorialAttackHand"));
    // The win is saved before the prize is claimed; the claim adds the multiplier's extra.
    EXPECT_EQ(DataManager::CurrentLevel(), 1);
    EXPECT_EQ(DataManager::TutorialStepNo(), kFirstLevelSteps);
    const int gold = DataManager::Currency();
    run.Tap("FreeGetCurrencyMultiplierButton");
    EXPECT_EQ(step(), kFirstLevelSteps);
    EXPECT_EQ(DataManager::TutorialStepNo(), kFirstLevelSteps);
    EXPECT_GT(DataManager::Currency(), gold);
    for (int i = 0; i < 60 * 12 && !run.Shows("WorldWideUI"); ++i) run.Frames(1);
    EXPECT_TRUE(run.Shows("WorldWideUI"));  // after the prize has counted up (10 s)

    std::vector<int> everyStep(kFirstLevelSteps + 1);
    std::iota(everyStep.begin(), everyStep.end(), 0);
    EXPECT_EQ(tutorial().ShownSteps, everyStep);
    const uint64_t loads = ff::SceneManager::LoadCount();
    run.Frames(100);
    run.Tap("WorldWideContinueButton");
    EXPECT_EQ(ff::SceneManager::LoadCount(), loads + 1);
    EXPECT_EQ(DataManager::CurrentLevel(), 1);
    return figure;
}

TEST_F(TutorialE2ETest, AFreshInstallIsLedThroughTheFirstLevelAndThePowerUp) {
    std::string figure;
    {
        // A leftover of an earlier install: reset before the phase controller reads it.
        ProgramRun earlier(dataDir, false, true);
        DataManager::SetLoadInventoryForRepair(true);
        DataManager::SetCurrency(3);
    }
    {
        ProgramRun run(dataDir, false, true);
        EXPECT_FALSE(DataManager::LoadInventoryForRepair());
        EXPECT_EQ(tutorial().RepairTutorialShows, 0);
        EXPECT_EQ(run.Starts(run.game().FigurePackageShoppingManager.Get()), 1);
        // Whichever kind the tutorial's holder gives, the free power-up can still raise it.
        for (const auto& kind : shop(run).CardHolders[0]->PossibleFigureSOs)
            EXPECT_LT(BasePowerOf(*kind) + 1, InventorySceneManager::kFreePowerUpLimit) << kind->ID;
        figure = PlayFirstLevel(run);
        if (HasFailure()) return;

        // The second level opens on the power-up: only the inventory is open.
        EXPECT_TRUE(tutorial().IsInTutorial);
        EXPECT_EQ(step(), kFirstLevelSteps);
        EXPECT_TRUE(run.Shows("TutorialInventoryArrow"));
        run.Tap("FightButton");
        TapHolder(run, 0);
        EXPECT_EQ(run.phase(), 0);
        EXPECT_EQ(shop(run).SelectedCardHolder.Get(), nullptr);
        run.Tap("InventoryButton");
        EXPECT_EQ(run.phase(), 5);
        run.Frames(60);
        EXPECT_TRUE(run.Shows("TutorialFigureHand"));
        run.TapWorld("FigureHolder " + figure);
        EXPECT_EQ(step(), kFirstLevelSteps + 1);
        run.Frames(40);
        EXPECT_TRUE(run.Shows("FreePowerUpButton"));
        EXPECT_TRUE(run.Shows("TutorialPowerUpArrow"));
        EXPECT_FALSE(run.Shows("ExitFigureViewButton"));
        EXPECT_FALSE(run.Shows("InViewPowerUpPurchaseButton"));
        const int power = FigureInventoryManager::Instance()->GetFigurePower(figure);
        const int gold = DataManager::Currency();
        // Taken once, it moves two steps on and the tutorial is over.
        run.Tap("FreePowerUpButton");
        EXPECT_FALSE(tutorial().IsInTutorial);
        const int steps = static_cast<int>(tutorial().TutorialSteps.size());
        EXPECT_EQ(step(), steps);
        EXPECT_EQ(DataManager::TutorialStepNo(), steps);
        // The free raise is felt: the figure leaves stronger than it came, and the view says so.
        const int raised = FigureInventoryManager::Instance()->GetFigurePower(figure);
        EXPECT_EQ(raised, power + 1);
        EXPECT_EQ(InventorySceneManager::Instance()->InViewPowerText->text(),
                  "Power: " + std::to_string(raised));
        EXPECT_EQ(DataManager::Currency(), gold);
        EXPECT_FALSE(run.Shows("FreePowerUpButton"));
        EXPECT_TRUE(run.Shows("ExitFigureViewButton"));
        EXPECT_TRUE(run.Shows("InViewPowerUpPurchaseButton"));
    }
    {
        // Later launches neither reset nor show anything.
        ProgramRun run(dataDir, false, true);
        EXPECT_FALSE(tutorial().IsInTutorial);
        EXPECT_TRUE(tutorial().ShownSteps.empty());
        EXPECT_EQ(DataManager::CurrentLevel(), 1);
        EXPECT_EQ(DataManager::PlayerFigureInventory(), figure + "#");
        EXPECT_FALSE(run.Shows("TutorialInventoryArrow"));
        TapHolder(run, 0);
        EXPECT_EQ(shop(run).SelectedCardHolder.Get(), shop(run).CardHolders[0].Get());
    }
}

TEST_F(TutorialE2ETest, AQuitDuringTheFirstLevelStartsItAfresh) {
    {
        ProgramRun run(dataDir, false, true);
        TapHolder(run, 0);
        run.Tap("BuyWithGoldButton");
        run.Seconds(1.0f);
        run.SwipePackage();
        run.PickPackage();
        EXPECT_EQ(run.phase(), 1);
        EXPECT_EQ(step(), 3);
    }
    ProgramRun run(dataDir, false, true);
    EXPECT_EQ(step(), 0);
    EXPECT_TRUE(tutorial().IsInTutorial);
    EXPECT_EQ(DataManager::Currency(), DataManager::DefaultCurrencyAmount);
    EXPECT_EQ(DataManager::PlayerFigureInventory(), "");
    EXPECT_TRUE(run.Shows("TutorialHolderText"));
}

TEST_F(TutorialE2ETest, TheFirstFightWithLossesLeadsToAFreeRepair) {
    std::string figure;
    {
        ProgramRun run(dataDir, false, true);
        // Whichever kind the tutorial's holder gives, the free power-up can still raise it.
        for (const auto& kind : shop(run).CardHolders[0]->PossibleFigureSOs)
            EXPECT_LT(BasePowerOf(*kind) + 1, InventorySceneManager::kFreePowerUpLimit) << kind->ID;
        figure = PlayFirstLevel(run);
        if (HasFailure()) return;
        run.Tap("InventoryButton");
        run.Frames(60);
        run.TapWorld("FigureHolder " + figure);
        run.Frames(40);
        run.Tap("FreePowerUpButton");
        ASSERT_FALSE(tutorial().IsInTutorial);
        run.Tap("ExitFigureViewButton");
        run.Frames(40);
        run.Tap("ExitInventoryButton");
        EXPECT_EQ(run.phase(), 0);

        // The second level's fight, lost by a figure worn down to one point of power.
        const int power = FigureInventoryManager::Instance()->GetFigurePower(figure);
        FigureInventoryManager::Instance()->SaveFigurePower(figure, 1);
        run.Tap("FightButton");
        ASSERT_EQ(run.phase(), 4);
        run.PlayFight();
        run.Frames(110);
        EXPECT_TRUE(run.Shows("FailUI"));
        FigureInventoryManager::Instance()->SaveFigurePower(figure, power);
        run.Tap("FailNoThanksButton");
        EXPECT_TRUE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus(figure));

        // After the reload only the way to the inventory is open.
        EXPECT_EQ(tutorial().RepairTutorialShows, 1);
        EXPECT_TRUE(tutorial().IsInRepairTutorial);
        EXPECT_TRUE(run.Shows("RepairInventoryArrow"));
        EXPECT_FALSE(run.Shows("FightButton"));
        TapHolder(run, 0);
        EXPECT_EQ(shop(run).SelectedCardHolder.Get(), nullptr);
        run.Tap("InventoryButton");
        EXPECT_EQ(run.phase(), 5);
        run.Frames(60);
        EXPECT_TRUE(run.Shows("RepairFigureHand"));
        EXPECT_FALSE(run.Shows("ExitInventoryButton"));
        run.TapWorld("FigureHolder " + figure);
        EXPECT_FALSE(run.Shows("RepairFigureHand"));
        run.Frames(40);
        EXPECT_TRUE(run.Shows("RepairFreeArrow"));
        EXPECT_TRUE(run.Shows("RepairForFreeButton"));
        EXPECT_FALSE(run.Shows("InViewRepairPurchaseButton"));
        const int gold = DataManager::Currency();
        run.Tap("RepairForFreeButton");
        EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus(figure));
        EXPECT_TRUE(DataManager::IsRepairTutorialCompleted());
        EXPECT_EQ(DataManager::Currency(), gold);
        EXPECT_FALSE(run.Shows("RepairFreeArrow"));
        EXPECT_TRUE(run.Shows("ExitFigureViewButton"));
        run.Tap("ExitFigureViewButton");
        run.Frames(40);
        run.Tap("ExitInventoryButton");
        EXPECT_EQ(run.phase(), 0);
        EXPECT_TRUE(run.Shows("FightButton"));
        TapHolder(run, 0);
        EXPECT_EQ(shop(run).SelectedCardHolder.Get(), shop(run).CardHolders[0].Get());
    }
    ProgramRun run(dataDir, false, true);
    EXPECT_EQ(tutorial().RepairTutorialShows, 0);
    EXPECT_FALSE(tutorial().IsInTutorial);
}

TEST_F(TutorialE2ETest, AFightBeforeThePowerUpLeavesItWaiting) {
    ProgramRun run(dataDir, false, true);
    PlayFirstLevel(run);
    if (HasFailure()) return;
    // The fight's requests count in the first level only: a second-level fight, entered past
    // the covered button, must not use up the power-up's steps.
    run.game().GoToFightScene(4);
    run.Frames(4);
    ASSERT_EQ(run.phase(), 4);
    run.PlayFight();
    EXPECT_EQ(step(), kFirstLevelSteps);
    EXPECT_FALSE(run.Shows("TutorialPlacementHand"));
    EXPECT_FALSE(run.Shows("TutorialAttackHand"));
    EXPECT_EQ(tutorial().ShownSteps, std::vector<int>{kFirstLevelSteps});
}

TEST_F(TutorialE2ETest, ABrokenTutorialFileIsASetUpFaultOnScreen) {
    std::ifstream shipped(std::string(FF_TEST_CONTENT_DIR) + "/game/tutorial.json");
    std::stringstream text;
    text << shipped.rdbuf();
    const std::string good = text.str();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string out = good;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"a hint on no panel",
         replaced("\"parent\": \"CardHolderSelectingPanel\"", "\"parent\": \"Nowhere\""),
         "hints[0].parent: no scene object \"Nowhere\""},
        {"a screen hint on a world object",
         replaced("\"parent\": \"CardHolderSelectingPanel\"", "\"parent\": \"ShopHolders\""),
         "is not on the screen"},
        {"a step that shows nothing known",
         replaced("{\"show\": [\"TutorialHolderText\"", "{\"show\": [\"Ghost\""),
         "steps[0].show: no hint or scene object \"Ghost\""},
        {"not JSON", "{\"hints\": [", "tutorial.json"},
    };
    const std::string content = dataDir + "-content";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(content);
        fs::copy(FF_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        std::ofstream(content + "/game/tutorial.json", std::ios::trunc) << c.text;
        ff::Directories::SetStreamingAssets(content);
        {
            ProgramRun run(dataDir, false, true);
            run.Frames(5);
            ASSERT_TRUE(run.Shows("SetUpFault"));
            const std::string shown =
                run.engine().scene().Find("SetUpFault")->GetComponent<ff::Text>()->text();
            EXPECT_NE(shown.find(c.fault), std::string::npos) << shown;
            EXPECT_TRUE(tutorial().TutorialSteps.empty());
            EXPECT_FALSE(tutorial().IsInTutorial);
        }
        fs::remove_all(dataDir);
    }
    fs::remove_all(content);
}

}  // namespace
