// The crafting loop played headless through scripted touches only: buy, swipe open, merge
// by drags, paint, pose to the end; and the shop's video purchase, its failure and a holder
// the player cannot afford.

#include <gtest/gtest.h>

#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Platform/Paint/Paint.h"
#include "Platform/Physics/Physics.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a ProgramRun on the data folder prepared here, acts through its scripted
// touches, and reads the managers to see what the touches did. The stage is read as run.phase(): 0
// in the shop, 1 merging, 2 painting, 3 posing and 4 once the poses are done. Stage changes take
// time, so a wait has to stand between the last touch of a stage and the check of the next number.
class CraftingLoopE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process ID in the name keeps test processes that run at the same time out of each
        // other's saved data.
        dataDir = (fs::temp_directory_path() / ("figforge-craft-e2e-" + std::to_string(::getpid())))
                      .string();
        // A process killed earlier may have left a folder under the same ID. Its saved gold and
        // figures would break tests that count on a balance of 150 and an empty inventory.
        fs::remove_all(dataDir);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        // The ProgramRun is a local of the test body, so it is already destroyed when the folder
        // is removed.
        fs::remove_all(dataDir);
    }

    // Two parts that a ray through their screen point hits first, so a drop can reach them.
    static std::vector<PaintableFigurePart*> ReachableParts(ProgramRun& run,
                                                            const PaintingFigure& figure) {
        // May come back with no part, one or two, so callers check the size before they index it.
        std::vector<PaintableFigurePart*> out;
        for (const auto& part : figure.PaintableParts) {
            ff::RaycastHit hit;
            const ff::Vector2 at = run.ScreenOf(part->transform().position());
            // The hit has to be the part itself: one covered by another part from the camera is
            // left out, since a drop aimed at it would land on the cover. The parts low on the
            // screen, at 400 or below, are left out as well.
            if (ff::Physics::Raycast(ff::Camera::main()->ScreenPointToRay(at), hit) &&
                hit.gameObject == part->gameObject() && at.y > 400)
                out.push_back(part.Get());
            if (out.size() == 2) break;
        }
        return out;
    }

    // Plays the loop from the shop up to the start of the given phase's stage (1: merging).
    static void PlayUpTo(ProgramRun& run, int phase) {
        // The ASSERTs below leave only this helper. The calling test still runs on with the
        // failure recorded, so its later lines may start from an earlier stage than they expect.
        run.ChooseAndPay(0, false);
        run.PickPackage();
        ASSERT_TRUE(run.OpenPackage());
        if (phase == 1) return;
        ASSERT_TRUE(run.MergeAllParts());
        run.Seconds(1.5f);
        ASSERT_EQ(run.phase(), 2);
        if (phase == 2) return;
        // Painting ends on the button alone. No part has been painted here, so tests that start at
        // posing get a figure in its default colours.
        run.Tap("DoneButton");
        run.Seconds(1.5f);
        ASSERT_EQ(run.phase(), 3);
    }

    std::string dataDir;
};

// A point on the tray at least two snap distances from every other part's assembly and
// clear of the platform, where a part let go fits nothing.
ff::Vector3 IsolatedSpot(const FigurePartsMergingGameplayManager& merging,
                         const MergeableFigurePart& part) {
    // Tries a grid of 21 values of x by 5 of z around the preview and keeps the spot whose nearest
    // other part is farthest away. The step of 0.5 is exact in a float, so both ends of each range
    // are tried.
    const ff::Vector3 preview = merging.MergingPreview->transform().position();
    ff::Vector3 best = preview;
    // Below any real distance, so the first spot not skipped is taken. If each one were skipped,
    // the preview's own position would be returned.
    float bestClearance = -1;
    for (float x = -5; x <= 5; x += 0.5f)
        for (float z = -4; z <= -2; z += 0.5f) {
            const ff::Vector3 spot = preview + ff::Vector3{x, 1, z};
            // Keeps clear of the platform by x alone, whatever z is. With a MergeDistance of 0.6,
            // spots with x from -1 to 1 are skipped and those from 1.5 outwards remain.
            if (std::fabs(x) < 2 * merging.MergeDistance) continue;
            float clearance = 1e9f;
            for (const auto& other : merging.MergeableFigureParts) {
                // The part's own position must not count, or the search would merely move it away
                // from where it lies now.
                if (!other || other.Get() == &part) continue;
                const ff::Vector3 q = other->transform().position();
                // Height is left out because the spot floats a unit above the preview while the
                // others may lie on the tray. Offsets of 3 in x and 4 in z give a clearance of 5.
                clearance = std::min(clearance, std::hypot(q.x - spot.x, q.z - spot.z));
            }
            if (clearance > bestClearance) bestClearance = clearance, best = spot;
        }
    return best;
}

TEST_F(CraftingLoopE2ETest, BuysOpensMergesPaintsAndPosesAFigureWithTouchesAlone) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    ASSERT_GE(shop->CardHolders.size(), 3u);
    const int price = shop->CardHolders[0]->Price();
    ASSERT_EQ(DataManager::Currency(), 150);

    run.ChooseAndPay(0, false);
    ASSERT_TRUE(shop->IsInPackageSelectingCase);
    EXPECT_EQ(DataManager::Currency(), 150) << "nothing is charged before the pick";
    // Kept to compare by identity: the swipe must select another package object, not just change
    // how this one looks.
    const FigurePackage* front = shop->SelectedFigurePackage.Get();
    run.SwipePackage();
    ASSERT_NE(shop->SelectedFigurePackage.Get(), nullptr);
    EXPECT_NE(shop->SelectedFigurePackage.Get(), front) << "the swipe flips to the next package";
    // Read after the swipe and before the pick, so the checks below prove that the player gets the
    // package flipped to and not the one first in front.
    const FigureSO* kind = shop->SelectedFigurePackage->FigureSO;
    run.PickPackage();
    ASSERT_EQ(run.phase(), 1);
    EXPECT_EQ(DataManager::Currency(), 150 - price);
    const std::string id = run.game().CurrentFigureID;
    EXPECT_EQ(run.game().CurrentFigureSO, kind);
    // The number counts from 1 in a new data folder, so a kind with the ID "Knight" gives
    // "Knight_1".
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
    // Pots 0 and 3 are the ones used just above. The saved colours are compared exactly, with no
    // tolerance, so the drop must store the pot's colour unchanged.
    const ff::Color first = painting->ColorDropPalettes[0]->Color;
    const ff::Color second = painting->ColorDropPalettes[3]->Color;
    EXPECT_EQ(parts[0]->CurrentSavedColor, first);
    EXPECT_EQ(parts[1]->CurrentSavedColor, second);
    // Copied as strings because they are needed after painting and posing are over, when the
    // record is searched for them.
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
    // The loop checks a colour only where an ID matches, so a record without these parts would
    // pass unnoticed if the matches were not counted.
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
    // Either the kind's base power or one point more is accepted, so the test does not depend on
    // which of the two this run gives.
    EXPECT_TRUE(power == BasePowerOf(*kind) || power == BasePowerOf(*kind) + 1) << power;
}

TEST_F(CraftingLoopE2ETest, AVideoPaysForAVideoOnlyHolderAndLeavesTheGoldAlone) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    // The size serves as "not found", which the ASSERT_LT below turns into a failure before the
    // index is used.
    size_t videoOnly = shop->CardHolders.size();
    for (size_t i = 0; i < shop->CardHolders.size(); ++i)
        if (shop->CardHolders[i]->IsOnlyRewarded()) videoOnly = i;
    ASSERT_LT(videoOnly, shop->CardHolders.size());
    // Its labels say that a video pays, never a price of 0.
    EXPECT_EQ(shop->CardHolders[videoOnly]->PriceText->text(), CardHolder::kVideoPriceText);

    run.TapAt(
        run.ScreenOf(shop->CardHolders[videoOnly]->transform().position() + ff::Vector3{0, 1, 0}));
    EXPECT_FALSE(run.Shows("BuyWithGoldButton")) << "a video-only holder shows only the video";
    EXPECT_TRUE(run.Shows("BuyWithVideoButton"));
    EXPECT_EQ(shop->SelectedCardHolderPriceText->text(), CardHolder::kVideoPriceText);
    run.Tap("BuyWithVideoButton");
    EXPECT_TRUE(run.Shows("TestVideoOverlay"));
    // Long enough for the test video to play out by itself. The overlay must be gone and the
    // package choice open without a further touch.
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
    // The test means something only if the dearest holder costs more than the starting gold;
    // otherwise the tap on the gold button would rightly buy.
    ASSERT_GT(shop->CardHolders[dear]->Price(), DataManager::Currency());

    run.TapAt(run.ScreenOf(shop->CardHolders[dear]->transform().position() + ff::Vector3{0, 1, 0}));
    ASSERT_TRUE(run.Shows("BuyWithGoldButton"));
    // The gold button stays visible but disabled. It is tapped all the same, and the second that
    // follows gives a late purchase time to show.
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
    // The temporary stream above closes at the end of its statement, so the file is complete
    // before this tap. The program is already running, so the setting has to take effect without a
    // restart.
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

TEST_F(CraftingLoopE2ETest, SlowOrSlantedSwipesDoNotFlipAndTheExactPriceBuys) {
    ProgramRun run(dataDir);
    auto* shop = run.game().FigurePackageShoppingManager.Get();
    CardHolder* holder = shop->CardHolders[0].Get();
    // Neighbouring packages never hold the same kind (every shipped holder offers several).
    for (const auto& h : shop->CardHolders)
        for (size_t i = 1; i < h->FigurePackages.size(); ++i)
            EXPECT_NE(h->FigurePackages[i]->FigureSO, h->FigurePackages[i - 1]->FigureSO);
    // Exactly the price is the edge case: the purchase must go through and leave a balance of 0.
    DataManager::SetCurrency(holder->Price());
    run.ChooseAndPay(0, false);
    ASSERT_TRUE(shop->IsInPackageSelectingCase);
    const FigurePackage* front = shop->SelectedFigurePackage.Get();
    struct Case {
        const char* what;
        ff::Vector2 to;  // from (300, 1000) in 5 frames
    };
    // The nudge covers 100 units in its 5 frames, while the diagonal covers 400 sideways in the
    // same time but rises just as far.
    const Case still[] = {{"a short nudge", {400, 1000}}, {"diagonal", {700, 1400}}};
    for (const Case& c : still) {
        run.Drag({300, 1000}, c.to, 5, 1);
        // A flip takes time to play, so the selection is read only after a wait that would let a
        // wrong one show.
        run.Seconds(0.8f);
        EXPECT_EQ(shop->SelectedFigurePackage.Get(), front) << c.what;
    }
    run.SwipePackage();
    ASSERT_NE(shop->SelectedFigurePackage.Get(), front);
    // The flipped package goes to the last place of the stack, not one beyond it.
    ASSERT_EQ(holder->FigurePackages.back().Get(), front);
    // Slots count from 0, so in a stack of three the last place is slot 2, and LocalSlot(3) would
    // lie one beyond it.
    const ff::Vector3 back = holder->LocalSlot(holder->FigurePackages.size() - 1);
    EXPECT_LT(ff::Vector3::Distance(front->transform().localPosition(), back), 1e-4f);
    run.PickPackage();
    EXPECT_EQ(run.phase(), 1);
    EXPECT_EQ(DataManager::Currency(), 0);
}

TEST_F(CraftingLoopE2ETest, WrongDropsAreThrownTapsDoNotFlingAndTheNearEdgePushesBack) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 1);
    auto* merging = run.game().FigurePartsMergingGameplayManager.Get();
    MergeableFigurePart* platform = merging->MergingPreview->Platform.Get();
    const ff::Vector3 onPlatform =
        merging->MergingPreview->transform().position() + ff::Vector3{0, 0.7f, -0.4f};
    // A part whose parent has not joined yet does not fit the platform.
    MergeableFigurePart* child = merging->MergeableFigureParts[1].Get();
    run.Drag(run.ScreenOf(child->transform().position()), run.ScreenOf(onPlatform), 20);
    run.Seconds(1.5f);
    // A refused part must stay usable: nothing is joined, and the part is still active and can be
    // picked up again.
    EXPECT_TRUE(platform->ConnectedParts.empty());
    EXPECT_TRUE(child->gameObject()->activeSelf());
    EXPECT_TRUE(child->IsSelectable);

    // A fast drag let go while still moving, then a tap on another part: the tap must not
    // throw with the drag's speed. Any throw gives at most 2 u/s, so the bound is well below.
    MergeableFigurePart* tapped = merging->MergeableFigureParts[2].Get();
    run.Seconds(2.0f);  // let the first part come to rest
    // Read again because the refused drop has moved the part since the last time its position was
    // used.
    const ff::Vector3 flungFrom = child->transform().position();
    run.Drag(run.ScreenOf(flungFrom), run.ScreenOf(flungFrom + ff::Vector3{3, 0, 0}), 4, 1);
    run.Seconds(2.0f);
    // The tapped part lies where it fits nothing, so that the tap throws it.
    tapped->transform().SetPosition(IsolatedSpot(*merging, *tapped));
    // Any speed left from before the move would carry the part off the chosen spot.
    tapped->Rb->SetVelocity({});
    run.Seconds(1.5f);
    ff::TouchScript tap;
    tap.Tap(0, run.ScreenOf(tapped->transform().position()));
    ff::Input::PlayScript(tap);
    float fastest = 0;
    // Frames run one at a time so that the peak speed is caught; a reading at the end alone could
    // miss a short throw.
    for (int frame = 0; frame < 6; ++frame) {
        run.Frames(1);
        const ff::Vector3 v = tapped->Rb->velocity();
        // Only sideways speed counts, since a part may fall or bounce without being flung. A
        // velocity of (0.3, 2, 0.4) counts as 0.5, which would already fail the check below.
        fastest = std::max(fastest, std::sqrt(v.x * v.x + v.z * v.z));
    }
    // A joined part is kinematic and would pass the speed check for the wrong reason, so that case
    // is ruled out first.
    ASSERT_FALSE(tapped->Rb->isKinematic()) << "the tap joined it to something";
    EXPECT_LT(fastest, 0.5f) << "sideways speed after a tap";

    // Dropped at the near edge: pushed back onto the tray instead of thrown.
    run.Seconds(2.0f);
    // Keeps the part's own x, so the drag runs straight towards the near edge.
    const ff::Vector3 edge{tapped->transform().position().x, 1.7f, -10.3f};
    run.Drag(run.ScreenOf(tapped->transform().position()), run.ScreenOf(edge), 20, 12);
    // The flag lets a part look for a fit as it comes down after a throw; the next test raises it
    // by hand for that. It must be down here, as this part is pushed back and not thrown.
    EXPECT_FALSE(tapped->CanCheckSelfMatch);
    run.Seconds(2.0f);
    EXPECT_GT(tapped->transform().position().z, FigurePartsMergingGameplayManager::kNearEdgeZ);

    // The loop still completes from here.
    ASSERT_TRUE(run.MergeAllParts());
    run.Seconds(1.5f);
    EXPECT_EQ(run.phase(), 2);
}

TEST_F(CraftingLoopE2ETest, APartLandingByThePlatformWhileAnotherIsDraggedLeavesTheDragAlone) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 1);
    auto* merging = run.game().FigurePartsMergingGameplayManager.Get();
    MergeableFigurePart* platform = merging->MergingPreview->Platform.Get();
    MergeableFigurePart* landing = merging->MergeableFigureParts[0].Get();
    MergeableFigurePart* dragged = merging->MergeableFigureParts[2].Get();
    const ff::Vector2 from = run.ScreenOf(dragged->transform().position());
    ff::TouchScript hold;
    // The finger moves 120 to the right over 10 frames and then rests until its release at frame
    // 80. The waits below are counted against these numbers.
    hold.Press(0, from).Drag(0, 10, from, from + ff::Vector2{120, 0}).Release(80);
    ff::Input::PlayScript(hold);
    // Frame 12 is past the movement but long before the release, so the part must be held by now.
    run.Frames(12);
    ASSERT_EQ(merging->CurrentMergeableFigurePart.Get(), dragged);
    // A part thrown earlier comes down over the platform, where it would fit.
    landing->transform().SetPosition(merging->MergingPreview->transform().position() +
                                     ff::Vector3{0, 0.7f, -0.4f});
    landing->CanCheckSelfMatch = true;
    // Brings the script to about frame 52, with the finger still down, so the landing part has 40
    // frames in which it could wrongly join or end the drag.
    run.Frames(40);
    EXPECT_EQ(merging->CurrentMergeableFigurePart.Get(), dragged) << "the drag was ended";
    EXPECT_TRUE(platform->ConnectedParts.empty()) << "it joined while another part was held";
    EXPECT_FALSE(dragged->Rb->isKinematic());
    run.Frames(40);  // let go
    ASSERT_TRUE(run.MergeAllParts());
}

TEST_F(CraftingLoopE2ETest, APartWhoseSlotIsMissingIsThrownAndNotCountedAsJoined) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 1);
    auto* merging = run.game().FigurePartsMergingGameplayManager.Get();
    MergeableFigurePart* platform = merging->MergingPreview->Platform.Get();
    MergeableFigurePart* part = merging->MergeableFigureParts[0].Get();
    // The matching name is what makes the part fit. Checking it first shows that the refusal below
    // comes from the missing slot and not from a wrong part.
    ASSERT_EQ(part->ConnectionPoints.front()->name(), platform->gameObject()->name())
        << "the first part fits the platform";
    // Where nothing covers it from the camera.
    part->transform().SetPosition(IsolatedSpot(*merging, *part));
    run.Seconds(1.5f);
    // The platform's assembly loses the slot the part would fly to.
    ff::GameObject* slot = platform->AllPartsParent->FindDescendant(part->gameObject()->name());
    ASSERT_NE(slot, nullptr);
    // The slot is looked up by the part's object name, so a new name hides it without destroying
    // it, and the old name can be given back at the end.
    slot->SetName("Elsewhere");
    const ff::Vector3 onPlatform =
        merging->MergingPreview->transform().position() + ff::Vector3{0, 0.7f, -0.4f};
    run.Drag(run.ScreenOf(part->transform().position()), run.ScreenOf(onPlatform), 20);
    run.Seconds(1.5f);
    EXPECT_TRUE(platform->ConnectedParts.empty());
    EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_FALSE(part->Rb->isKinematic()) << "left hanging where it was let go";
    for (const ff::Collider* c : part->GetComponentsInChildren<ff::Collider>(true))
        EXPECT_TRUE(c->enabled()) << "it can no longer be picked up";
    // A failed join must not count towards the finished figure, so the merging stage has to be
    // still running.
    EXPECT_TRUE(merging->IsActive);
    // With the slot back it joins.
    slot->SetName(part->gameObject()->name());
    run.Seconds(2.0f);
    ASSERT_TRUE(run.MergeAllParts());
}

TEST_F(CraftingLoopE2ETest, ARepaintReplacesTheColourAndDropsAfterDoneAreIgnored) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 2);
    auto* painting = run.game().DropPaintingGameplayManager.Get();
    const auto parts = ReachableParts(run, *painting->CurrentFigure);
    ASSERT_FALSE(parts.empty());
    PaintableFigurePart& part = *parts[0];
    run.PaintPart(0, part);
    run.PaintPart(3, part);
    EXPECT_EQ(part.CurrentSavedColor, painting->ColorDropPalettes[3]->Color);
    // Counts how often a painter has this part's surface among its targets. The second colour must
    // take over from the first: a count of 2 would mean both still write to the surface.
    int floods = 0;
    for (ff::SpherePainter* painter :
         painting->FigureRotationGroup->GetComponentsInChildren<ff::SpherePainter>())
        for (ff::PaintableSurface* surface : painter->targets())
            floods += surface == part.PaintableTexture.Get() ? 1 : 0;
    EXPECT_EQ(floods, 1) << "the first flood keeps painting under the second";

    // No wait follows the tap, so the next drop comes after Done but before the stage has changed.
    // Pot 5 must leave the colour of pot 3 in place.
    run.Tap("DoneButton");
    run.PaintPart(5, part);
    EXPECT_EQ(part.CurrentSavedColor, painting->ColorDropPalettes[3]->Color);
    run.Seconds(1.5f);
    EXPECT_EQ(run.phase(), 3);
}

// Drawn colours of a part's vertices: material colour times vertex colour.
std::vector<ff::Color> DrawnColors(const PaintableFigurePart& part) {
    // Stays empty for a part without a renderer, so a caller should check for that before it
    // trusts a loop over the colours.
    std::vector<ff::Color> out;
    ff::MeshRenderer* renderer = part.GetComponent<ff::MeshRenderer>();
    if (!renderer) return out;
    // A tint left on the material darkens the paint: a vertex channel of 0.8 under a tint of 0.5
    // is drawn as 0.4. Reading the vertex colours alone would not show it.
    const ff::Color tint = renderer->material().color();
    for (const ff::Color& c : renderer->vertexColors())
        out.push_back({tint.r * c.r, tint.g * c.g, tint.b * c.b, tint.a * c.a});
    return out;
}

bool Near(ff::Color a, ff::Color b) {
    // Alpha is not compared. Channels of 0.5 and 0.5005 count as equal, 0.5 and 0.502 do not.
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f &&
           std::fabs(a.b - b.b) < 1e-3f;
}

TEST_F(CraftingLoopE2ETest, TheColourSeenWhilePaintingIsTheColourPosingShows) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 2);
    auto* painting = run.game().DropPaintingGameplayManager.Get();
    PaintableFigurePart* part = nullptr;
    // A white part is of no use here, because multiplying by white changes nothing and a leftover
    // tint could not be seen.
    for (PaintableFigurePart* p : ReachableParts(run, *painting->CurrentFigure))
        if (!Near(p->defaultColor(), ff::Color::White())) part = p;
    ASSERT_NE(part, nullptr) << "a part that starts in a colour of its own";
    // The pot most unlike the part, so that a tint by the part's colour shows.
    size_t pot = 0;
    float farthest = -1;
    for (size_t i = 0; i < painting->ColorDropPalettes.size(); ++i) {
        const ff::Color c = painting->ColorDropPalettes[i]->Color, d = part->defaultColor();
        // The differences of the three channels are added up, so pure red against pure blue gives
        // 2, and the pot with the largest sum is used.
        const float away = std::fabs(c.r - d.r) + std::fabs(c.g - d.g) + std::fabs(c.b - d.b);
        if (away > farthest) farthest = away, pot = i;
    }
    const ff::Color paint = painting->ColorDropPalettes[pot]->Color;
    run.PaintPart(pot, *part);
    // Gives the paint time to spread, since the loop below requires the new colour on each vertex
    // and not only where the drop landed.
    run.Seconds(1.0f);
    const std::vector<ff::Color> whilePainting = DrawnColors(*part);
    ASSERT_FALSE(whilePainting.empty());
    for (const ff::Color& c : whilePainting)
        ASSERT_TRUE(Near(c, paint))
            << "drawn " << c.r << " " << c.g << " " << c.b << " while painting " << paint.r << " "
            << paint.g << " " << paint.b;
    // The rim light on and off again puts no tint back either.
    part->ShowHighlight();
    part->HideHighlight();
    EXPECT_TRUE(Near(DrawnColors(*part).front(), paint));

    // Posing shows a figure of its own, so the part is found again there by its ID and not through
    // the old pointer.
    const std::string id = part->ID;
    run.Tap("DoneButton");
    run.Seconds(1.5f);
    ASSERT_EQ(run.phase(), 3);
    const PosingFigure* posed = run.game().FigurePosingGameplayManager->CurrentFigure.Get();
    ASSERT_NE(posed, nullptr);
    const PaintableFigurePart* shown = nullptr;
    for (const auto& p : posed->PaintableParts)
        if (p && p->ID == id) shown = p.Get();
    ASSERT_NE(shown, nullptr);
    for (const ff::Color& c : DrawnColors(*shown)) EXPECT_TRUE(Near(c, paint));
}

TEST_F(CraftingLoopE2ETest, AFarReleaseReturnsTheHandleAndEachPoseCompletesOnce) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 3);
    auto* posing = run.game().FigurePosingGameplayManager.Get();
    FigurePose* pose = posing->CurrentPose();
    ASSERT_NE(pose, nullptr);
    const ff::Vector3 start = pose->HoldObjectStartPos;
    const ff::Vector3 goal = pose->GetHoldObjectTargetPos(true);
    // Let go a unit away from the goal: the handle slides back to its start.
    const ff::Vector3 away = start - (goal - start).Normalized();
    // The target lies one unit from the start, straight away from the goal. With the start at 2
    // and the goal at 5 on one axis, the handle is let go at 1, which is 4 from the goal.
    run.Drag(run.ScreenOf(start), run.ScreenOf(away), 30, 20);
    run.Seconds(1.0f);
    EXPECT_LT(ff::Vector3::Distance(pose->HoldObject->transform().position(), start), 0.05f);
    EXPECT_FALSE(pose->IsPassed);
    EXPECT_EQ(posing->CurrentPoseNo, 0);

    // On the goal: the pose completes once, however many taps follow, during the snap and
    // in the half second after it, while the pose is not yet marked passed.
    run.Drag(run.ScreenOf(start), run.ScreenOf(goal), 40, 30);
    run.TapAt({540, 300});
    run.TapAt({540, 300});
    // Places the third tap inside the half second in which the pose is done but not yet marked,
    // where a second completion could slip in.
    run.Seconds(0.25f);
    run.TapAt({540, 300});
    run.Seconds(1.0f);
    EXPECT_TRUE(pose->IsPassed);
    // Exactly 1: each extra completion caused by a tap would have moved the number on and skipped
    // a pose.
    EXPECT_EQ(posing->CurrentPoseNo, 1);
    ASSERT_TRUE(run.PoseToTheEnd());
    // The number ends one past the last index, so with three poses it stands at 3.
    EXPECT_EQ(posing->CurrentPoseNo, static_cast<int>(posing->FigurePoses.size()));
    EXPECT_EQ(run.phase(), 4);
}

// The turn strip lies over the paint pots: a drag that starts on it turns the figure and takes
// no colour from the pot behind it.
TEST_F(CraftingLoopE2ETest, ADragOnTheTurnStripTurnsTheFigureAndTakesNoColour) {
    ProgramRun run(dataDir);
    PlayUpTo(run, 2);
    run.Seconds(1.0f);
    auto* painting = run.game().DropPaintingGameplayManager.Get();
    ff::GameObject* strip = run.engine().scene().Find("RotateArea");
    ASSERT_NE(strip, nullptr);
    const ff::Rect r = strip->GetComponent<ff::RectTransform>()->ScreenRect();
    const ff::GameObject* turntable = painting->FigureRotationGroup.Get();
    ASSERT_NE(turntable, nullptr);
    // The starts are spread along the strip to cover the different pots behind it. Each drag moves
    // right by 0.15 of the width, so the last runs from 0.85 just to the right end.
    for (float along : {0.15f, 0.3f, 0.5f, 0.7f, 0.85f}) {
        const ff::Vector2 from{r.x + r.width * along, r.y + r.height * 0.5f};
        // Makes sure that the strip is what the finger meets first; otherwise the checks below
        // would say nothing about a touch on the strip.
        ASSERT_EQ(ff::EventSystem::Current().RaycastTop(from), strip) << "at " << along;
        // Taken anew for each start, because the figure keeps the turn of the drag before and only
        // the change made by this one is measured.
        const ff::Quaternion before = turntable->transform().rotation();
        run.Drag(from, from + ff::Vector2{0.15f * r.width, 0}, 30);
        EXPECT_FALSE(painting->IsColorSelected) << "a colour was taken at " << along;
        EXPECT_GT(ff::Quaternion::Angle(before, turntable->transform().rotation()), 10.0f)
            << "the figure did not turn at " << along;
        run.Seconds(0.5f);
    }
}

}  // namespace
