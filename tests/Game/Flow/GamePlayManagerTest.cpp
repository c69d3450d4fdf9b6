/*
 * Drives the game flow through a loaded test scene frame by frame: the choice made at start-up,
 * phase switches with their camera moves, the bookkeeping at a level's end, and entry to the fight
 * and the inventory. Stored values and the phase table must be set before LoadScene, because the
 * start reads them. A phase request takes effect in later frames, so the checks are tied to exact
 * frame counts. Results are read from scene objects, stage start counts, stored values and
 * recorded analytics events; the saving tests also ask which writes shared one transaction.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Game/RecordingAnalytics.h"
#include "Game/ScopeRecordingSettings.h"

namespace game_test {
namespace {

class GamePlayManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The recorder writes into this fixture's own list, so TearDown removes it before the
        // fixture, and the list with it, goes away.
        RecordingAnalytics::Use(&events);
    }
    void TearDown() override {
        RecordingAnalytics::Remove();
        GameTest::TearDown();
    }
    // Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Collects across scene loads within a test, so a test that counts events clears it first.
    std::vector<RecordedEvent> events;
};

// --- Start-up ---------------------------------------------------------------------------------

TEST_F(GamePlayManagerTest, StartUpFollowsTheRepairFlags) {
    // The first three fields are stored before the scene loads; the others are what must hold
    // three frames later. The last one tells whether the repair request was used up or still
    // waits.
    struct Case {
        bool loadForRepair, repairTutorialDone, someDied;
        int phaseAfter, shopInits, inventoryInits, repairTutorialShows;
        bool loadForRepairAfter;
    };
    // The repair request is cleared when the start goes straight to the inventory. In the third
    // row it stays up and neither stage starts, since the tutorial has yet to lead the player
    // there. In the fourth row the losses raise it, although it was down before.
    const Case cases[] = {
        {false, false, false, 0, 1, 0, 0, false},  // plain start: the shop
        {true, true, false, 5, 0, 1, 0, false},    // repair known: straight to the inventory
        {true, false, false, 0, 0, 0, 1, true},    // first repair: the tutorial leads there
        {false, false, true, 0, 1, 0, 1, true},    // won with losses: tutorial, shop still starts
        {false, true, true, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loadForRepair << c.repairTutorialDone << c.someDied);
        // A new store for each case: the request raised by the fourth row would otherwise carry
        // over into the fifth.
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        DataManager::SetLoadInventoryForRepair(c.loadForRepair);
        DataManager::SetIsRepairTutorialCompleted(c.repairTutorialDone);
        DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(c.someDied);
        LoadScene();
        // Three frames leave room for the start itself, then the switch to phase 5, then the start
        // of its stage, each of which can take a frame of its own.
        Frames(3);
        EXPECT_TRUE(game()->GameState);
        EXPECT_EQ(game()->CurrentGamePhaseNo, c.phaseAfter);
        EXPECT_EQ(InitCount(0), c.shopInits);
        EXPECT_EQ(InitCount(5), c.inventoryInits);
        EXPECT_EQ(TutorialManager::Instance()->RepairTutorialShows, c.repairTutorialShows);
        EXPECT_EQ(DataManager::LoadInventoryForRepair(), c.loadForRepairAfter);
    }
}

// The start event fires in the first frame, not while the scene loads, so a listener that
// subscribes between the two still hears it.
TEST_F(GamePlayManagerTest, StartInPhaseZeroSendsLevelStartWithTheStoredLevel) {
    DataManager::SetCurrentLevel(3);
    int starts = 0;
    LoadScene();
    auto c = game()->OnGameStart.Subscribe([&] { ++starts; });
    Frames(1);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "level_start");
    EXPECT_EQ(events[0].Int("level_id"), 3);
}

// --- Phase switch -----------------------------------------------------------------------------

TEST_F(GamePlayManagerTest, JumpSwitchesNextFrameAndStartsTheStageTheFrameAfter) {
    // The table is turned into a scene by LoadScene; a change made afterwards would not reach the
    // phases.
    setups[2].showCurrency = false;
    LoadScene();
    Frames(1);
    ff::HapticRecorder pulses;
    game()->ChangeGamePhase(2);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 0);  // the caller's code after the request runs first
    // The haptic pulse belongs to the request, so the player feels the press a frame before
    // anything moves.
    EXPECT_EQ(pulses.kinds(), std::vector<ff::HapticKind>{ff::HapticKind::MediumImpact});

    Frames(1);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 2);
    EXPECT_TRUE(Before(2)->activeSelf());
    EXPECT_TRUE(After(2)->activeSelf());
    EXPECT_FALSE(Before(0)->activeSelf());
    EXPECT_FALSE(After(0)->activeSelf());
    EXPECT_EQ(mainCamera->transform().position(), Object("Anchor2")->transform().position());
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 50.0f);
    // The child camera has to follow the main one. Both started from phase 0's 40, so 50 can only
    // come from the switch.
    EXPECT_FLOAT_EQ(childCamera->fieldOfView(), 50.0f);
    // Showing the objects and starting the stage fall in separate frames, so the stage finds its
    // objects already active.
    EXPECT_EQ(InitCount(2), 0);

    Frames(1);
    EXPECT_EQ(InitCount(2), 1);
    EXPECT_FALSE(Object("MainCurrencyGroup")->activeSelf());
    // The extra frames show that the request to start the stage is used up and does not start it
    // again each frame.
    Frames(3);
    EXPECT_EQ(InitCount(2), 1);
}

TEST_F(GamePlayManagerTest, StageStartsBeforeTheCameraMoveWhenTheTableSaysSo) {
    setups[1].initializeBeforeCameraMovement = true;
    setups[1].showCurrency = true;
    LoadScene();
    Frames(1);
    // Hidden by hand, so that the last check can pass only if the phase itself shows the group
    // again.
    Object("MainCurrencyGroup")->SetActive(false);
    game()->ChangeGamePhase(1, 1.0f);
    Frames(1);
    EXPECT_EQ(InitCount(1), 1);  // at the switch, before the camera moved
    EXPECT_TRUE(Before(1)->activeSelf());
    // The "before" objects appear at the switch, the "after" ones when the camera arrives. The old
    // phase's objects are gone by then as well.
    EXPECT_FALSE(After(1)->activeSelf());
    // 66 frames, just past the one-second move.
    Seconds(1.1f);
    EXPECT_TRUE(After(1)->activeSelf());
    EXPECT_FALSE(Before(0)->activeSelf());
    EXPECT_EQ(InitCount(1), 1);  // not again after the move
    EXPECT_TRUE(Object("MainCurrencyGroup")->activeSelf());
}

TEST_F(GamePlayManagerTest, CameraMoveArrivesAfterItsDurationThenTheStageStarts) {
    LoadScene();
    Frames(1);
    const ff::Vector3 start = mainCamera->transform().position();
    const ff::Vector3 target = Object("Anchor3")->transform().position();
    game()->ChangeGamePhase(3, 1.2f);
    // 36 frames, about half of the 1.2 s, so the position must lie strictly between both ends.
    Seconds(0.6f);
    const ff::Vector3 halfway = mainCamera->transform().position();
    EXPECT_NE(halfway, start);
    EXPECT_NE(halfway, target);
    EXPECT_FALSE(After(3)->activeSelf());
    EXPECT_TRUE(Before(3)->activeSelf());
    EXPECT_GT(childCamera->fieldOfView(), 40.01f);  // still on its way from phase 0's 40
    EXPECT_LT(childCamera->fieldOfView(), 54.99f);
    // Now 0.9 s in: the fields of view were done at 0.8 s, but the position needs 1.2 s. The stage
    // must wait for the slower of the two.
    Seconds(0.3f);
    EXPECT_NEAR(childCamera->fieldOfView(), 55.0f, 1e-3f);  // fields of view take 1.2 / 1.5 s
    EXPECT_NEAR(mainCamera->fieldOfView(), 55.0f, 1e-3f);
    EXPECT_FALSE(After(3)->activeSelf());
    EXPECT_EQ(InitCount(3), 0);

    // 1.3 s in all, which leaves a few frames beyond the move for the arrival and the stage start.
    Seconds(0.4f);
    EXPECT_NEAR(ff::Vector3::Distance(mainCamera->transform().position(), target), 0.0f, 1e-4f);
    EXPECT_TRUE(After(3)->activeSelf());
    EXPECT_FALSE(After(0)->activeSelf());
    EXPECT_EQ(InitCount(3), 1);
}

TEST_F(GamePlayManagerTest, PhaseWithoutAnchorOrStageKeepsTheCameraAndStartsNothing) {
    // Both parts are optional in a phase: without an anchor the camera stays put, and without a
    // stage there is nothing to start. The objects must still change over, and the ready flag must
    // not stay up for a stage that does not exist.
    setups[4].hasAnchor = false;
    setups[4].hasStage = false;
    LoadScene();
    Frames(1);
    const ff::Vector3 start = mainCamera->transform().position();
    game()->ChangeGamePhase(4);
    Frames(2);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 4);
    EXPECT_EQ(mainCamera->transform().position(), start);
    EXPECT_TRUE(After(4)->activeSelf());
    EXPECT_FALSE(Before(0)->activeSelf());
    EXPECT_EQ(InitCount(4), 0);
    EXPECT_FALSE(game()->IsNextGameStageReadyToStart);
}

TEST_F(GamePlayManagerTest, ObjectSharedWithAnotherPhaseStaysShown) {
    LoadScene();
    Frames(1);
    // The object now belongs to phases 1 and 2. Entering phase 1 hides what the other phases own,
    // and must pass over what phase 1 lists itself, or its own object would vanish.
    game()->GamePhases[1].SceneObjects.push_back({Before(2), true});  // also one of phase 2's
    game()->ChangeGamePhase(1);
    Frames(2);
    EXPECT_TRUE(Before(2)->activeSelf());
    EXPECT_FALSE(After(2)->activeSelf());
    // Phase 3 does not list the object, so being shared by two other phases no longer keeps it
    // shown.
    game()->ChangeGamePhase(3);
    Frames(2);
    EXPECT_FALSE(Before(2)->activeSelf());
}

TEST_F(GamePlayManagerTest, NumbersOutsideTheTableAreRefusedWithoutSideEffects) {
    LoadScene();
    Frames(1);
    std::vector<std::string> errors;
    auto log = ff::Debug::SubscribeLogMessages(
        [&](const std::string& m, const std::string&, ff::LogType t) {
            if (t == ff::LogType::Error) errors.push_back(m);
        });
    ff::HapticRecorder pulses;
    // Silences the expected errors on the console; the subscriber above still receives them.
    ff::Debug::SetStandardErrorEnabled(false);
    // The table holds phases 0 to 5, so -1 and 6 are the nearest numbers outside it. The last is
    // the lowest int, written as a subtraction because 2147483648 on its own does not fit an int.
    for (int phase : {-1, 6, 1000, -2147483647 - 1}) game()->ChangeGamePhase(phase);
    ff::Debug::SetStandardErrorEnabled(true);
    Frames(2);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 0);
    // No pulse, so the number is checked before the request has any effect, and not at the later
    // switch.
    EXPECT_EQ(pulses.count(), 0u);
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_TRUE(Before(0)->activeSelf());
}

// A later request does not cancel an earlier one. Phase 2 switches after 0.1 s, then phase 1 after
// its 0.5 s, so the request made first ends up on screen.
TEST_F(GamePlayManagerTest, TwoRequestsInFlightTheLastToSwitchWins) {
    setups[1].delay = 0.5f;
    setups[2].delay = 0.1f;
    LoadScene();
    Frames(1);
    game()->ChangeGamePhase(1);
    game()->ChangeGamePhase(2);
    // 15 frames: past the delay of 0.1 s, still short of 0.5 s.
    Seconds(0.25f);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 2);
    Seconds(0.4f);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 1);
    EXPECT_TRUE(After(1)->activeSelf());
    EXPECT_FALSE(After(2)->activeSelf());
}

// --- Level end --------------------------------------------------------------------------------

TEST_F(GamePlayManagerTest, LevelEndCountsOnceAndReloads) {
    // The level rises on a win alone, and the repair request is raised on a loss alone. An
    // interstitial is requested outside the tutorial, unless the player won and used the
    // multiplier.
    struct Case {
        bool win, multiplier, tutorial;
        int levelAfter, interstitials;
        bool repairAfter;
        const char* lastEvent;
    };
    const Case cases[] = {
        {true, false, false, 1, 1, false, "level_complete"},
        {true, true, false, 1, 0, false, "level_complete"},
        {true, false, true, 1, 0, false, "level_complete"},
        {false, false, false, 0, 1, true, "level_fail"},
        {false, false, true, 0, 0, true, "level_fail"},
        {false, true, false, 0, 1, true, "level_fail"},  // the multiplier only follows a win
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.win << c.multiplier << c.tutorial);
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        LoadScene();
        Frames(1);
        events.clear();
        // Set after the first frame, once the start is over, so it describes the fight that is
        // about to end.
        game()->IsUsedCurrencyMultiplierAfterFight = c.multiplier;
        TutorialManager::Instance()->IsInTutorial = c.tutorial;
        InGameAdsManager* ads = InGameAdsManager::Instance();
        // The load count runs on over all cases, so the check compares with its value just before
        // the level end.
        const uint64_t loads = ff::SceneManager::LoadCount();
        // A handle rather than a pointer, so that after the reload it can be asked whether the old
        // manager is gone.
        ff::Handle<GamePlayManager> before = game();

        game()->LoadMainMenu(c.win);
        // The second call must change nothing: it would count another play, raise the level to 2,
        // and send a second event.
        game()->LoadMainMenu(c.win);  // a double tap

        EXPECT_EQ(DataManager::PlayerPlayCount(), 1);
        EXPECT_EQ(DataManager::CurrentLevel(), c.levelAfter);
        EXPECT_EQ(DataManager::LoadInventoryForRepair(), c.repairAfter);
        EXPECT_EQ(ads->FightEndInterRequests, c.interstitials);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.lastEvent);
        EXPECT_EQ(events[0].Int("level_id"), 0);  // the level before it was raised

        // The reload waits for the next frame; the frame after that runs the new scene's start,
        // which reports the raised level.
        Frames(1);
        EXPECT_EQ(ff::SceneManager::LoadCount(), loads + 1);
        EXPECT_FALSE(before.IsValid());
        EXPECT_NE(game(), nullptr);
        Frames(1);
        EXPECT_EQ(events.back().name, "level_start");
        EXPECT_EQ(events.back().Int("level_id"), c.levelAfter);
    }
}

TEST_F(GamePlayManagerTest, ALevelEndSavesThePlayThePrizeAndTheResultTogether) {
    // A win is saved the moment it is decided, a loss when the player leaves the fight; the
    // screens in between must find the outcome on disk already.
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        auto recording = std::make_unique<ScopeRecordingSettings>();
        // Taken before the move: ownership passes to the settings, but the object stays where it
        // is. The reference holds until another backend replaces this one.
        ScopeRecordingSettings& store = *recording;
        ff::Settings::UseBackend(std::move(recording));
        test_support::MarkTutorialDone();
        DataManager::SetCurrentLevel(3);
        DataManager::SetWorldWideRank(9000);
        DataManager::SetBattleScoreTotal(500);
        LoadScene();
        Frames(1);
        DataManager::SetBattleScoreOfLastFight(700);  // booked by the fight
        // Drops the records of the writes made while setting up, so the answers below speak of the
        // level end alone.
        store.Forget();
        CurrencyManager::Instance()->InGameCurrency = 120;
        if (win)
            game()->LevelCompleted();
        else
            game()->LoadMainMenu(false);
        // The transaction of the play count serves as the reference for the other writes. It must
        // be a real one, because two writes made outside any transaction would also compare equal.
        const int play = store.TransactionOf("PlayerPlayCount");
        EXPECT_GT(play, ScopeRecordingSettings::kNoTransaction);
        EXPECT_EQ(store.TransactionOf("Currency"), play);
        EXPECT_EQ(store.TransactionOf(win ? "PlayerLevel" : "LoadInventoryForRepair"), play);
        // A new store starts at 150, and the 120 earned in the fight are added once.
        EXPECT_EQ(DataManager::Currency(), 150 + 120);
        EXPECT_EQ(DataManager::CurrentLevel(), win ? 4 : 3);
        // The stored level may already be 4, but the level being played is still 3; the analytics
        // event below relies on that.
        EXPECT_EQ(GamePlayManager::LevelInPlay(), 3);
        // A win's rank step and score are in the same save: a kill before the rank view keeps
        // them. A loss moves neither.
        EXPECT_EQ(store.TransactionOf("WorldWideRank"), win ? play : -1);
        // Here -1 stands for a key that was not written since Forget.
        EXPECT_EQ(store.TransactionOf("BattleScoreTotal"), win ? play : -1);
        EXPECT_EQ(DataManager::BattleScoreTotal(), win ? 500 + 700 : 500);
        if (win) {
            // A win improves the rank by 1500 to 1999 places, so from 9000 it must land between
            // 7001 and 7500.
            EXPECT_GE(DataManager::WorldWideRank(), 9000 - 1999);
            EXPECT_LE(DataManager::WorldWideRank(), 9000 - 1500);
        } else {
            EXPECT_EQ(DataManager::WorldWideRank(), 9000);
        }

        // Leaving through the screens reports the level played and saves nothing again.
        store.Forget();
        events.clear();
        game()->LoadMainMenu(win);
        EXPECT_EQ(store.TransactionOf("PlayerPlayCount"), -1);
        EXPECT_EQ(store.TransactionOf("Currency"), -1);
        EXPECT_EQ(DataManager::PlayerPlayCount(), 1);
        EXPECT_EQ(DataManager::Currency(), 150 + 120);
        // The event is checked for a win only: a loss sent its own in the first LoadMainMenu call,
        // before the list was cleared, and the repeated call has nothing left to report.
        if (win) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].name, "level_complete");
            EXPECT_EQ(events[0].Int("level_id"), 3);
        }
    }
}

TEST_F(GamePlayManagerTest, TheFirstWinLeavesTheTutorialsFirstLevelInTheSameSave) {
    auto recording = std::make_unique<ScopeRecordingSettings>();
    ScopeRecordingSettings& store = *recording;
    ff::Settings::UseBackend(std::move(recording));  // a fresh install: the tutorial runs
    LoadScene();
    Frames(1);
    TutorialManager* tutorial = TutorialManager::Instance();
    ASSERT_TRUE(tutorial->IsInTutorial);
    // The last step that belongs to the first level, where the player is about to claim the prize.
    tutorial->CurrentTutorialStepNo = TutorialManager::kFirstLevelSteps - 1;  // the claim step
    CurrencyManager::Instance()->InGameCurrency = 40;
    store.Forget();
    game()->LevelCompleted();
    // In separate saves, a kill between the two could leave level 1 stored with a step of the
    // first level, and the next start would resume the tutorial in the wrong place.
    EXPECT_EQ(store.TransactionOf("TutorialStepNo"), store.TransactionOf("PlayerLevel"));
    EXPECT_EQ(DataManager::TutorialStepNo(), TutorialManager::kFirstLevelSteps);

    // The prize is still claimed in this scene: the raised level does not end the tutorial.
    tutorial->NextTutorialStep();
    EXPECT_TRUE(tutorial->IsInTutorial);
    // The stored step was already this number after the win, so stepping on from the claim catches
    // up with it and does not run past it.
    EXPECT_EQ(tutorial->CurrentTutorialStepNo, TutorialManager::kFirstLevelSteps);

    // A start right after the win (a kill before the claim) goes on from the next level.
    LoadScene();
    Frames(1);
    EXPECT_EQ(DataManager::CurrentLevel(), 1);
    // The prize was saved with the win and is not added again by the later claim or the restart:
    // 150 + 40 = 190.
    EXPECT_EQ(DataManager::Currency(), 150 + 40);
    EXPECT_EQ(TutorialManager::Instance()->CurrentTutorialStepNo,
              TutorialManager::kFirstLevelSteps);
}

TEST_F(GamePlayManagerTest, LevelResultsSetThePlayFlagAndNotify) {
    LoadScene();
    Frames(1);
    std::vector<bool> ends;
    auto c = game()->OnLevelEnd.Subscribe([&](bool win) { ends.push_back(win); });
    game()->LevelCompleted();
    EXPECT_FALSE(game()->GameState);
    // Puts the play flag up again; without this the check after LevelFailed would pass on the
    // value the win had left.
    game()->GameStarted();
    EXPECT_TRUE(game()->GameState);
    game()->LevelFailed();
    EXPECT_FALSE(game()->GameState);
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
}

// --- Fight and inventory entry ----------------------------------------------------------------

TEST_F(GamePlayManagerTest, FightNeedsALivingFigure) {
    struct Case {
        const char* inventory;
        const char* deadId;  // marked dead, may be null
        bool enters;
    };
    // An owned figure is not enough, one must be alive: the second row has a single dead figure
    // and is refused, the third has one dead and one living and gets in.
    const Case cases[] = {
        {"", nullptr, false},
        {"Bot_1#", "Bot_1", false},
        {"Bot_1#Bot_2#", "Bot_1", true},
        {"Bot_1#", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inventory);
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        DataManager::SetPlayerFigureInventory(c.inventory);
        // The dead flag is stored per figure, under its id followed by "?IsDead", and has to be
        // there before the scene loads.
        if (c.deadId) DataManager::SetFlag(std::string(c.deadId) + "?IsDead", true);
        LoadScene();
        Frames(1);
        game()->GoToFightScene(4);
        Frames(2);
        EXPECT_EQ(game()->CurrentGamePhaseNo, c.enters ? 4 : 0);
        // Exactly one of the two happens: either the phase changes or the notice shows.
        EXPECT_EQ(Object("NoAvailableFigureNotice")->activeSelf(), !c.enters);
    }
}

TEST_F(GamePlayManagerTest, NoticePopsInAndHidesOnceEvenWhenPressedAgain) {
    LoadScene();
    Frames(1);
    ff::GameObject* notice = Object("NoAvailableFigureNotice");
    game()->GoToFightScene(4);
    EXPECT_TRUE(notice->activeSelf());
    // Active at once but at scale zero, so it grows from nothing instead of flashing up at full
    // size.
    EXPECT_EQ(notice->transform().localScale(), ff::Vector3::Zero());
    Seconds(1.0f);
    EXPECT_NEAR(notice->transform().localScale().x, 1.0f, 1e-4f);
    // This press comes 1.0 s in, and the notice must be gone at 1.8 s, so pressing again may not
    // keep it open.
    game()->GoToFightScene(4);  // while it shows: nothing more
    Seconds(0.8f);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_FALSE(ff::Tween::IsTweening(Object("InventoryButton")->transform()));  // 150 >= 100
}

TEST_F(GamePlayManagerTest, UnaffordableShopPulsesTheInventoryButtonUntilItIsPressed) {
    // Below the 100 that the shop needs, so the refusal also points the player to the inventory.
    DataManager::SetCurrency(50);
    LoadScene();
    Frames(1);
    ff::Transform& button = Object("InventoryButton")->transform();
    // The pulse has to begin from scale 1 whatever it finds. One that grew by a tenth from here
    // would peak at about 1.155 instead of 1.1.
    button.SetLocalScale({1.05f, 1.05f, 1.05f});  // a pulse stopped half-way earlier
    game()->GoToFightScene(4);
    EXPECT_TRUE(ff::Tween::IsTweening(button));
    float largest = 0;
    // 1.5 s sampled every frame, so the peak is not missed between two looks; the scale must also
    // not dip below 1 on its way back.
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        largest = std::max(largest, button.localScale().x);
        EXPECT_GE(button.localScale().x, 1.0f - 1e-4f);
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    EXPECT_TRUE(ff::Tween::IsTweening(button));  // endless

    game()->GoToInventoryScene(5);
    // Checked before any frame has run: the press itself stops the pulse and restores the scale,
    // or the button would freeze at a size in between.
    EXPECT_FALSE(ff::Tween::IsTweening(button));
    EXPECT_EQ(button.localScale(), ff::Vector3::One());
    Frames(2);
    EXPECT_EQ(game()->CurrentGamePhaseNo, 5);
}

TEST_F(GamePlayManagerTest, InventoryEntryAfterRepairViewRespawnsTheFullInventory) {
    LoadScene();
    Frames(1);
    InventorySceneManager* inventory = game()->InventorySceneManager.Get();
    ff::Handle<ff::GameObject> holder = engine().scene().CreateObject("Holder");
    inventory->InventoryFigureHolders.push_back(holder->AddComponent<InventoryFigureHolder>());
    // The state the repair view leaves behind: holders for the dead figures alone, which the full
    // inventory must not reuse.
    inventory->OnlySpawnedDiedFigures = true;
    game()->GoToInventoryScene(5);
    EXPECT_FALSE(inventory->OnlySpawnedDiedFigures);
    // The list is emptied within the call, so the stage about to start fills it from scratch and
    // keeps no entry for an object on its way out.
    EXPECT_TRUE(inventory->InventoryFigureHolders.empty());
    // The object itself goes a frame later, as destruction is carried out by the engine's frame.
    Frames(1);
    EXPECT_FALSE(holder.IsValid());
}

}  // namespace
}  // namespace game_test
