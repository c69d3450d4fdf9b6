// The level's screens in the real game scene: the start screen's level, the end screen's
// payouts after a win and a loss, and the world rank view with the player's name.

#include <gtest/gtest.h>

#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Game/Meta/UIGameEnd.h"
#include "Game/Meta/UIManager.h"
#include "Game/Meta/WorldWideRank.h"
#include "Game/Meta/WorldWideUI.h"
#include "Platform/UI/UI.h"

namespace game_test {
namespace {

// Takes a level to its end screen and presses the buttons there. Start has to come first, since it
// loads the scene and fetches `end`, which EndLevel's checks and Rank rely on.
class GameScreensTest : public GameTest {
  protected:
    void Start() {
        LoadScene();
        Frames(1);
        // At 1/60 s per frame a currency count now lasts 30 frames.
        CurrencyManager::Instance()->TextValueChangingDuration = 0.5f;
        end = UIManager::Instance()->UIGameEnd.Get();
        ASSERT_NE(end, nullptr);
    }
    // Ends the level with `prize` in the fight counter and waits for the end screen.
    void EndLevel(bool win, int prize) {
        // Writes the prize straight into the fight counter, so no fight has to be played.
        CurrencyManager::Instance()->InGameCurrency = prize;
        if (win)
            game()->LevelCompleted();
        else
            game()->LevelFailed();
        // 50 frames are 0.83 s, just past the pause.
        Frames(50);  // the 0.75 s pause
    }
    // False for a missing object as well as for one hidden by itself or by a parent.
    bool Shown(const std::string& name) {
        ff::GameObject* o = Object(name);
        return o && o->activeInHierarchy();
    }
    // Clicks the button without checking that it is shown; tests assert visibility themselves
    // where it matters.
    void Press(const std::string& name) {
        ff::GameObject* o = Object(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<ff::Button>()->Click();
    }
    WorldWideUI* Rank() { return end->WorldWideUI.Get(); }

    UIGameEnd* end = nullptr;
};

TEST_F(GameScreensTest, StartScreenShowsTheLevelAboveTheStoredOneUntilTheFirstTouch) {
    // Stored before Start, so the scene already finds level 2 when it starts.
    DataManager::SetCurrentLevel(2);
    Start();
    EXPECT_EQ(Object("LevelNoText")->GetComponent<ff::Text>()->text(), "Level 3");
    EXPECT_TRUE(Shown("UIGameStart"));
    ff::TouchScript script;
    script.Tap(0, {540, 1200});
    ff::Input::PlayScript(script);
    Frames(4);
    EXPECT_FALSE(Shown("UIGameStart"));
    EXPECT_TRUE(Shown("UIGamePlay"));
}

TEST_F(GameScreensTest, AWinIsPaidBeforeItsScreenAndDecliningAddsNothing) {
    Start();
    EndLevel(true, 120);
    EXPECT_EQ(DataManager::Currency(), 150 + 120);
    EXPECT_EQ(DataManager::CurrentLevel(), 1);
    EXPECT_TRUE(Shown("SuccessUI"));
    EXPECT_FALSE(Shown("FailUI"));
    EXPECT_EQ(end->SuccessPrizeText->text(), "120");
    EXPECT_FALSE(Shown("SuccessNoThanksButton"));  // only after a second
    // 65 frames are 1.08 s, just past the second after which the decline button appears.
    Frames(65);
    ASSERT_TRUE(Shown("SuccessNoThanksButton"));
    Press("SuccessNoThanksButton");
    // A second press must neither pay again nor disturb the change to the rank view.
    Press("SuccessNoThanksButton");
    EXPECT_EQ(DataManager::Currency(), 150 + 120);
    Frames(2);
    EXPECT_TRUE(Shown("WorldWideUI"));
    EXPECT_FALSE(Shown("SuccessUI"));
}

TEST_F(GameScreensTest, AWatchedMultiplierVideoPaysTheMultipliedPrizeOnce) {
    Start();
    EndLevel(true, 100);
    Frames(65);
    Press("SuccessRewardedButton");
    EXPECT_FALSE(Shown("SuccessNoThanksButton"));
    Press("SuccessRewardedButton");  // not clickable while the video plays
    EXPECT_EQ(InGameAdsManager::Instance()->RewardedRequests, 1);
    EXPECT_EQ(DataManager::Currency(), 150 + 100);  // the win's own prize
    // 90 frames, or 1.5 s, let the video finish. The extra is then 200, which makes three times
    // the prize of 100 in total.
    Frames(90);
    EXPECT_EQ(DataManager::Currency(), 150 + 300);  // and the extra of the video
    Press("SuccessNoThanksButton");
    EXPECT_EQ(DataManager::Currency(), 450);
}

TEST_F(GameScreensTest, AFailedVideoGivesEachLayoutBackAndPaysNothingMore) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        // The first pass tears down what gtest set up, and the last pass leaves its own setup for
        // gtest to tear down, so the calls stay paired.
        TearDown();
        SetUp();
        Start();
        // Without the ads component no video can play: every request fails at once.
        ff::Destroy(static_cast<ff::Object*>(InGameAdsManager::Instance()));
        // The component has to be gone before the button asks for a video.
        Frames(1);
        EndLevel(win, 100);
        Frames(65);
        Press(win ? "SuccessRewardedButton" : "FailRewardedButton");
        // The win's 100 was credited before its screen, giving 250; the loss stays at 150 until
        // the decline button below brings it to 250 too.
        EXPECT_EQ(DataManager::Currency(), win ? 250 : 150);  // a loss pays when it is left
        EXPECT_TRUE((win ? end->SuccessRewardedButton : end->FailRewardedButton)->interactable());
        EXPECT_TRUE(Shown(win ? "SuccessNoThanksButton" : "FailNoThanksButton"));
        Press(win ? "SuccessNoThanksButton" : "FailNoThanksButton");
        EXPECT_EQ(DataManager::Currency(), 250);
    }
}

TEST_F(GameScreensTest, TheMultipliedPrizeIsCreditedBeforeItCountsAndOnlyOnce) {
    Start();
    EndLevel(true, 100);
    // Calls the payout directly, without a video. The balance is checked before another frame
    // runs, so the credit can't depend on the count finishing.
    end->GetFreeCurrencyMultiplierButton(3);
    EXPECT_EQ(DataManager::Currency(), 150 + 300);
    EXPECT_TRUE(game()->IsUsedCurrencyMultiplierAfterFight);
    // Neither a repeated payout nor the decline button may add to the 450 already reached.
    end->GetFreeCurrencyMultiplierButton(3);
    Press("SuccessNoThanksButton");
    EXPECT_EQ(DataManager::Currency(), 450);
    Frames(10);
    EXPECT_NE(end->SuccessPrizeText->text(), "300");  // still counting
    EXPECT_FALSE(Shown("WorldWideUI"));
    Frames(60);
    EXPECT_EQ(end->SuccessPrizeText->text(), "300");
    EXPECT_TRUE(Shown("WorldWideUI"));
}

TEST_F(GameScreensTest, InTheTutorialTheWinHasNoDeclineAndTheVideoIsFree) {
    Start();
    // SetUp marks the tutorial as done, so the flag is raised by hand, before the end screen
    // opens.
    TutorialManager::Instance()->IsInTutorial = true;
    EndLevel(true, 50);
    // Two seconds, twice the usual wait for the decline button, show that it is withheld and not
    // just late.
    Frames(120);
    EXPECT_FALSE(Shown("SuccessNoThanksButton"));
    Press("SuccessRewardedButton");
    EXPECT_EQ(DataManager::Currency(), 150 + 150);  // paid at once, without a video
    Frames(60);
    EXPECT_TRUE(Shown("WorldWideUI"));
}

TEST_F(GameScreensTest, DecliningALossPaysTheCollectedPrizeAndEndsTheLevelOnce) {
    Start();
    EndLevel(false, 40);
    EXPECT_TRUE(Shown("FailUI"));
    EXPECT_EQ(end->FailPrizeText->text(), "40");
    Frames(65);
    Press("FailNoThanksButton");
    // The first press pays 150 + 40 = 190 and ends the level; a second payment would give 230 and
    // a play count of 2.
    Press("FailNoThanksButton");
    EXPECT_EQ(DataManager::Currency(), 190);
    EXPECT_EQ(DataManager::PlayerPlayCount(), 1);
    EXPECT_TRUE(DataManager::LoadInventoryForRepair());
}

TEST_F(GameScreensTest, AWatchedReviveVideoPaysNothingAndGivesTheButtonBack) {
    Start();
    EndLevel(false, 30);
    // Pressed before the decline button's second is over, so that moment falls within the video
    // and the button has to stay hidden.
    Press("FailRewardedButton");
    EXPECT_FALSE(end->FailRewardedButton->interactable());
    Frames(65);
    EXPECT_FALSE(Shown("FailNoThanksButton"));  // hidden while the video plays
    Frames(30);
    EXPECT_TRUE(end->FailRewardedButton->interactable());  // for a later loss
    // The collected 30 is not paid either, because the loss has not been declined.
    EXPECT_EQ(DataManager::Currency(), 150);
}

// The view's rows as the board shows them, top first.
std::vector<WorldWideUserContent*> Board(WorldWideUI& ui) {
    std::vector<WorldWideUserContent*> rows;
    ff::GameObject* parent = ui.contentParent->gameObject();
    for (size_t i = 0; i < parent->childCount(); ++i)
        rows.push_back(parent->GetChild(i)->GetComponent<WorldWideUserContent>());
    return rows;
}

// Every row's number follows from its place: the first row shows `firstRank`, each row below
// one more, as stored in the row and as shown.
void ExpectRanksFollowThePlaces(const std::vector<WorldWideUserContent*>& rows, int firstRank) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const int expected = firstRank + static_cast<int>(i);
        EXPECT_EQ(rows[i]->rankNoText->text(), "#" + std::to_string(expected)) << "row " << i;
        // The stored rank is compared only in rows whose `fakeUser` is active; the others, such as
        // the player's, are checked by their text alone.
        if (rows[i]->fakeUser && rows[i]->fakeUser->activeSelf()) {
            EXPECT_EQ(rows[i]->rank, expected) << "row " << i;
        }
    }
}

TEST_F(GameScreensTest, FirstWinMovesThePlayerUpTheBoardAndStoresTheRankAtOnce) {
    // Set before Start and still expected as the total after the win, since the stored total
    // begins at 0.
    DataManager::SetBattleScoreOfLastFight(900);
    Start();
    EndLevel(true, 10);
    Frames(65);
    Press("SuccessNoThanksButton");
    Frames(3);
    WorldWideUI* ui = Rank();
    EXPECT_EQ(DataManager::WorldWideRank(), 103548 - 20000);
    EXPECT_EQ(ui->playerSpawnIndex, 90);
    // The target row varies within 11 to 15, so the checks below go by `targetIndex` and not by a
    // fixed row.
    EXPECT_GE(ui->targetIndex, 11);
    EXPECT_LE(ui->targetIndex, 15);
    EXPECT_EQ(DataManager::BattleScoreTotal(), 900);  // saved with the win
    EXPECT_FALSE(Shown("WorldWideContinueButton"));
    Frames(120);
    ASSERT_TRUE(ui->IsSettled());
    Frames(2);
    const auto rows = Board(*ui);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[ui->targetIndex], ui->playerContent.Get());
    EXPECT_EQ(rows[ui->targetIndex]->rankNoText->text(), "#83548");
    EXPECT_EQ(rows[ui->targetIndex]->userPointText->text(), "900");
    EXPECT_EQ(rows[ui->targetIndex - 1]->rankNoText->text(), "#83547");
    EXPECT_EQ(rows[ui->targetIndex + 1]->rankNoText->text(), "#83549");
    // 99 distinct names, one for each row but the player's, mean that no name repeats on the
    // board.
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        if (i == ui->targetIndex) continue;
        EXPECT_FALSE(rows[i]->userNameText->text().empty()) << i;
        names.insert(rows[i]->userNameText->text());
        if (i < ui->targetIndex) {
            EXPECT_GT(std::stof(rows[i]->userPointText->text()), 900) << i;
        }
    }
    EXPECT_EQ(names.size(), 99u);
    EXPECT_TRUE(Shown("WorldWideContinueButton"));
    // The first row's rank is the player's minus the rows above: with a target of 12 it is 83536,
    // and row 12 shows 83548.
    ExpectRanksFollowThePlaces(rows, 83548 - ui->targetIndex);
}

// A win that reaches the top: the board counts from #1 in its first row without a repeat,
// and the player's row stops where the ranks above it run out.
TEST_F(GameScreensTest, AWinToTheTopCountsTheBoardFromItsFirstRow) {
    DataManager::SetCurrentLevel(1);  // a step of 10000
    // A step of 10000 from 9000 would pass the top, so the rank has to stop at 1.
    DataManager::SetWorldWideRank(9000);
    Start();
    DataManager::SetBattleScoreOfLastFight(900);
    EndLevel(true, 10);
    ASSERT_EQ(DataManager::WorldWideRank(), 1);
    // Opens the rank view directly instead of through the decline button.
    end->ActivateWorldRankingUI(0);
    Frames(150);
    WorldWideUI* ui = Rank();
    ASSERT_TRUE(ui->IsSettled());
    EXPECT_EQ(ui->playerSpawnIndex, 90);
    // No rank lies above 1, so the player's row must go all the way to row 0.
    EXPECT_EQ(ui->targetIndex, 0);
    const auto rows = Board(*ui);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0], ui->playerContent.Get());
    ExpectRanksFollowThePlaces(rows, 1);
}

TEST_F(GameScreensTest, ContinueStoresTheScoreAndTheTypedNameWithinTheRow) {
    struct Case {
        const char* typed;
        const char* stored;
        const char* shownNextTime;
    };
    // An empty name is stored as "YOU", letters outside ASCII survive and are upper-cased, and the
    // 27 letters of the last name are cut to 16.
    const Case cases[] = {
        {"", "YOU", "YOU"},
        {"Łucja Özgür", "Łucja Özgür", "ŁUCJA ÖZGÜR"},
        {"Вася", "Вася", "ВАСЯ"},
        {"averyveryverylongplayername", "averyveryverylon", "AVERYVERYVERYLON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Names, scores and the play count are stored data, so each case starts from a fresh
        // fixture.
        TearDown();
        SetUp();
        DataManager::SetBattleScoreTotal(50);
        DataManager::SetBattleScoreOfLastFight(30);
        Start();
        EndLevel(true, 0);
        end->ActivateWorldRankingUI(0);
        Frames(100);
        WorldWideUI* ui = Rank();
        ASSERT_TRUE(ui->IsSettled());
        ff::InputField* field = ui->playerContent->nameInputField.Get();
        EXPECT_EQ(field->text(), "YOU");
        field->SetText(c.typed);
        Press("WorldWideContinueButton");
        // The second press must change nothing: the total is 50 + 30 = 80, not 110, and the level
        // counts as played once.
        Press("WorldWideContinueButton");
        EXPECT_EQ(DataManager::PlayerName(), c.stored);
        EXPECT_EQ(DataManager::BattleScoreTotal(), 80);
        EXPECT_EQ(DataManager::BattleScoreOfLastFight(), 0);
        EXPECT_EQ(DataManager::PlayerPlayCount(), 1);
        // Applies the upper-casing to the stored name instead of opening the board a second time.
        EXPECT_EQ(WorldWideRank::ToUpperUtf8(DataManager::PlayerName()), c.shownNextTime);
    }
}

}  // namespace
}  // namespace game_test
