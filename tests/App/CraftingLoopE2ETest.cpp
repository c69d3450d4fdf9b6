// The crafting loop played headless through scripted touches only: buy, swipe open, merge
// by drags, paint, pose to the end; and the shop's video purchase, its failure and a holder
// the player cannot afford.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Platform/Physics/Physics.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

class CraftingLoopE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir = (fs::temp_directory_path() / ("figforge-craft-e2e-" + std::to_string(::getpid())))
                      .string();
        fs::remove_all(dataDir);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        fs::remove_all(dataDir);
    }

    // Two parts that a ray through their screen point hits first, so a drop can reach them.
    static std::vector<PaintableFigurePart*> ReachableParts(ProgramRun& run,
                                                            const PaintingFigure& figure) {
        std::vector<PaintableFigurePart*> out;
        for (const auto& part : figure.PaintableParts) {
            ff::RaycastHit hit;
            const ff::Vector2 at = run.ScreenOf(part->transform().position());
            if (ff::Physics::Raycast(ff::Camera::main()->ScreenPointToRay(at), hit) &&
                hit.gameObject == part->gameObject() && at.y > 400)
                out.push_back(part.Get());
            if (out.size() == 2) break;
        }
        return out;
    }

    std::string dataDir;
};

TEST_F(CraftingLoopE2ETest, BuysOpensMergesPaintsAndPosesAFigureWithTouchesAlone) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    ASSERT_GE(shop->CardHolders.size(), 3u);
    const int price = shop->CardHolders[0]->Price();
    ASSERT_EQ(DataManager::Currency(), 150);

    run.ChooseAndPay(0, false);
    ASSERT_TRUE(shop->IsInPackageSelectingCase);
    EXPECT_EQ(DataManager::Currency(), 150) << "nothing is charged before the pick";
    const FigurePackage* front = shop->SelectedFigurePackage.Get();
    run.SwipePackage();
    ASSERT_NE(shop->SelectedFigurePackage.Get(), nullptr);
    EXPECT_NE(shop->SelectedFigurePackage.Get(), front) << "the swipe flips to the next package";
    const FigureSO* kind = shop->SelectedFigurePackage->FigureSO;
    run.PickPackage();
    ASSERT_EQ(run.phase(), 1);
    EXPECT_EQ(DataManager::Currency(), 150 - price);
    const std::string id = run.game().CurrentFigureID;
    EXPECT_EQ(run.game().CurrentFigureSO, kind);
    EXPECT_EQ(id, kind->ID + "_1");
    EXPECT_EQ(FigureInventoryManager::Instance()->GetSavedFigureIDs(),
              std::vector<std::string>{id});

    ASSERT_TRUE(run.OpenPackage());
    auto* merging = run.game().FigurePartsMergingGameplayManager.Get();
    ASSERT_GT(merging->MergeableFigureParts.size(), 2u);
    ASSERT_TRUE(run.MergeAllParts()) << "the figure was not assembled by dragging";
    run.Seconds(1.5f);
    ASSERT_EQ(run.phase(), 2);

    auto* painting = run.game().DropPaintingGameplayManager.Get();
    ASSERT_NE(painting->CurrentFigure.Get(), nullptr);
    const auto parts = ReachableParts(run, *painting->CurrentFigure);
    ASSERT_EQ(parts.size(), 2u);
    run.PaintPart(0, *parts[0]);
    run.PaintPart(3, *parts[1]);
    const ff::Color first = painting->ColorDropPalettes[0]->Color;
    const ff::Color second = painting->ColorDropPalettes[3]->Color;
    EXPECT_EQ(parts[0]->CurrentSavedColor, first);
    EXPECT_EQ(parts[1]->CurrentSavedColor, second);
    const std::string firstId = parts[0]->ID, secondId = parts[1]->ID;
    run.Tap("DoneButton");
    run.Seconds(1.5f);
    ASSERT_EQ(run.phase(), 3);

    ASSERT_TRUE(run.PoseToTheEnd()) << "the poses were not completed by dragging";
    EXPECT_EQ(run.phase(), 4);

    // The colour record keeps both colours under the figure's part IDs.
    std::string error;
    auto record = PaintingFigureColorSave::FromJson(
        ff::Settings::GetString(FigurePaint::RecordKey(id)), error);
    ASSERT_TRUE(record) << error;
    int found = 0;
    for (const PaintingPartColorSave& entry : record->PaintingPartColorSaves) {
        if (entry.ID == firstId) {
            EXPECT_EQ(entry.Color, first);
            ++found;
        }
        if (entry.ID == secondId) {
            EXPECT_EQ(entry.Color, second);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
    const int power = FigureInventoryManager::Instance()->GetFigurePower(id);
    EXPECT_TRUE(power == BasePowerOf(*kind) || power == BasePowerOf(*kind) + 1) << power;
}

TEST_F(CraftingLoopE2ETest, AVideoPaysForAVideoOnlyHolderAndLeavesTheGoldAlone) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    size_t videoOnly = shop->CardHolders.size();
    for (size_t i = 0; i < shop->CardHolders.size(); ++i)
        if (shop->CardHolders[i]->IsOnlyRewarded()) videoOnly = i;
    ASSERT_LT(videoOnly, shop->CardHolders.size());

    run.TapAt(
        run.ScreenOf(shop->CardHolders[videoOnly]->transform().position() + ff::Vector3{0, 1, 0}));
    EXPECT_FALSE(run.Shows("BuyWithGoldButton")) << "a video-only holder shows only the video";
    EXPECT_TRUE(run.Shows("BuyWithVideoButton"));
    run.Tap("BuyWithVideoButton");
    EXPECT_TRUE(run.Shows("TestVideoOverlay"));
    run.Seconds(4.5f);
    EXPECT_FALSE(run.Shows("TestVideoOverlay"));
    ASSERT_TRUE(shop->IsInPackageSelectingCase);
    run.PickPackage();
    EXPECT_EQ(run.phase(), 1);
    EXPECT_EQ(DataManager::Currency(), 150);
    EXPECT_EQ(FigureInventoryManager::Instance()->GetSavedFigureIDs().size(), 1u);
}

TEST_F(CraftingLoopE2ETest, AClosedOrFailedVideoAndTooLittleGoldBuyNothing) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    size_t dear = 0;
    for (size_t i = 0; i < shop->CardHolders.size(); ++i)
        if (shop->CardHolders[i]->Price() > shop->CardHolders[dear]->Price()) dear = i;
    ASSERT_GT(shop->CardHolders[dear]->Price(), DataManager::Currency());

    run.TapAt(run.ScreenOf(shop->CardHolders[dear]->transform().position() + ff::Vector3{0, 1, 0}));
    ASSERT_TRUE(run.Shows("BuyWithGoldButton"));
    EXPECT_FALSE(shop->BuyCardWithCurrencyButton->interactable());
    run.Tap("BuyWithGoldButton");
    run.Seconds(1.0f);
    EXPECT_FALSE(shop->IsInPackageSelectingCase) << "too little gold buys nothing";

    // Closing the test video skips: nothing bought, the buttons are back.
    run.Tap("BuyWithVideoButton");
    ASSERT_TRUE(run.Shows("TestVideoOverlay"));
    run.Tap("TestVideoCloseButton");
    EXPECT_FALSE(run.Shows("TestVideoOverlay"));
    EXPECT_FALSE(shop->IsInPackageSelectingCase);
    EXPECT_TRUE(shop->BuyCardWithRewardedButton->interactable());

    // The data folder's setting makes videos fail: the notice shows, nothing is bought.
    std::ofstream(ff::Directories::PersistentData() + "/" + InGameAdsManager::kTestVideoFile)
        << R"({"fail": true})";
    run.Tap("BuyWithVideoButton");
    EXPECT_FALSE(run.Shows("TestVideoOverlay"));
    EXPECT_TRUE(run.Shows("FailedAdInfo"));
    EXPECT_FALSE(shop->IsInPackageSelectingCase);
    EXPECT_TRUE(shop->BuyCardWithRewardedButton->interactable());
    run.Seconds(3.0f);
    EXPECT_FALSE(run.Shows("FailedAdInfo"));

    EXPECT_EQ(run.phase(), 0);
    EXPECT_EQ(DataManager::Currency(), 150);
    EXPECT_TRUE(FigureInventoryManager::Instance()->GetSavedFigureIDs().empty());
}

}  // namespace
