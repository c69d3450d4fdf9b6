// Fights played headless through the real game scene and its touch input only: figures are
// dragged onto slots and attacks aimed with the arrow, as a player's finger would. A won
// fight pays its prize and advances the level; a lost one marks the fallen dead; a revive
// brings them back; the first five levels and a generated one play from the content.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Program.h"
#include "App/Scene/FightAutoplay.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Game/Meta/CurrencyManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/UI.h"
#include "Support/PastTheTutorial.h"

namespace {

struct OwnedFigure {
    std::string kind;
    int power;
};

class FightE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        ff::SceneManager::Reset();
    }
    void TearDown() override {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        ff::Debug::SetStandardErrorEnabled(true);
    }

    // A player at `level` who owns `figures` (oldest first), past every tutorial.
    void StartAt(int level, const std::vector<OwnedFigure>& figures, uint64_t seed = 5) {
        std::string inventory;
        for (size_t i = 0; i < figures.size(); ++i) {
            const std::string id = figures[i].kind + "_" + std::to_string(i + 1);
            inventory += id + "#";
            ff::Settings::SetInt(id + PlayerPrefKeys::PowerSuffix, figures[i].power);
        }
        DataManager::SetPlayerFigureInventory(inventory);
        DataManager::SetCurrentFigureIDNo(static_cast<int>(figures.size()));
        DataManager::SetCurrentLevel(level);
        DataManager::SetIsRepairTutorialCompleted(true);
        ff::app::ProgramOptions options;
        options.seed = seed;
        options.startFramework = false;
        std::string error;
        program_ = ff::app::Program::Start(options, error);
        ASSERT_TRUE(program_) << error;
        Frames(2);
    }

    void Frames(int n) { program_->engine().RunFrames(n); }
    ff::GameObject* Find(const std::string& name) { return program_->engine().scene().Find(name); }
    bool Shows(const std::string& name) {
        ff::GameObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
    void Tap(const std::string& button) {
        ff::GameObject* object = Find(button);
        ASSERT_NE(object, nullptr) << button << " is not on screen";
        ff::TouchScript script;
        script.Tap(0, object->GetComponent<ff::RectTransform>()->ScreenRect().center());
        ff::Input::PlayScript(script);
        Frames(4);
    }
    FightGameplayManager& fight() { return *FightGameplayManager::Instance(); }
    GamePlayManager& game() { return *GamePlayManager::Instance(); }

    // Enters the fight from the shop and waits for the player's figures.
    void EnterFight() {
        Tap("FightButton");
        ASSERT_EQ(game().CurrentGamePhaseNo, 4);
        Frames(4 * 60);
        ASSERT_EQ(fight().TourStatus, FightGameplayManager::TourStatuses::Placement);
    }

    // Places and attacks through touches until the result is in.
    // The end screen after its pause: the win declines the multiplier and leaves through the
    // rank view; the result is seen on the layout shown.
    bool ShowsEndLayout(const std::string& layout) {
        Frames(110);
        return Shows(layout);
    }
    void LeaveWonLevel() {
        Tap("SuccessNoThanksButton");
        Frames(100);  // the rank view settles
        Tap("WorldWideContinueButton");
    }
    void PlayToTheEnd(int maxFrames = 60 * 300) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (fight().FightEndTime >= 0 && !game().GameState) return;
            if (auto gesture = ff::app::NextFightGesture()) {
                ff::Input::PlayScript(*gesture);
                Frames(gesture->LastFrame() + 2);
                frame += gesture->LastFrame() + 2;
            } else {
                Frames(1);
            }
        }
        FAIL() << "the fight did not end: tour " << static_cast<int>(fight().TourStatus)
               << ", loaded " << fight().PlayerSideFigureInventory.size() << ", placed "
               << fight().PlayerSideInGameFigures.size() << ", enemies " << Enemies().size();
    }

    std::vector<Figure*> Enemies() {
        std::vector<Figure*> out;
        for (const auto& f : fight().EnemySideFightManager->EnemySideInGameFigures)
            if (f) out.push_back(f.Get());
        return out;
    }

  private:
    std::unique_ptr<ff::app::Program> program_;
};

TEST_F(FightE2ETest, AWonFightPaysItsPrizeAndAdvancesTheLevel) {
    StartAt(0, {{"Knight", 5}});
    const int balance = DataManager::Currency();
    EnterFight();
    ASSERT_EQ(fight().PlayerSideFigureInventory.size(), 1u);
    ASSERT_EQ(Enemies().size(), 1u);
    EXPECT_EQ(Enemies()[0]->Power, 2);  // the first level's hand-made line-up
    PlayToTheEnd();

    EXPECT_TRUE(ShowsEndLayout("SuccessUI"));
    EXPECT_EQ(CurrencyManager::Instance()->InGameCurrency, 40);
    EXPECT_GT(DataManager::BattleScoreOfLastFight(), 0);
    EXPECT_FALSE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
    // The knight paid the enemy's power back: 5 - 2.
    ASSERT_EQ(fight().PlayerSideInGameFigures.size(), 1u);
    EXPECT_EQ(fight().PlayerSideInGameFigures[0]->Power, 3);
    EXPECT_EQ(FigureInventoryManager::Instance()->GetFigurePower("Knight_1"),
              5);  // a fight does not wear it down

    const uint64_t loads = ff::SceneManager::LoadCount();
    LeaveWonLevel();
    EXPECT_EQ(DataManager::Currency(), balance + 40);
    EXPECT_EQ(DataManager::CurrentLevel(), 1);
    EXPECT_EQ(ff::SceneManager::LoadCount(), loads + 1);
}

TEST_F(FightE2ETest, ALostFightMarksTheFallenDeadAndAReviveBringsThemBackToWin) {
    StartAt(2, {{"Wizard", 1}, {"Archer", 1}});
    EnterFight();
    PlayToTheEnd();
    ASSERT_TRUE(ShowsEndLayout("FailUI"));
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    EXPECT_TRUE(inventory->GetFigureIsDeadStatus("Wizard_1"));
    EXPECT_TRUE(inventory->GetFigureIsDeadStatus("Archer_2"));
    EXPECT_TRUE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
    const int score = DataManager::BattleScoreOfLastFight();
    const size_t enemiesLeft = Enemies().size();
    ASSERT_GT(enemiesLeft, 0u);

    // The revive restores the stored power, here raised meanwhile (as a repair would not).
    inventory->SaveFigurePower("Wizard_1", 40);
    inventory->SaveFigurePower("Archer_2", 40);
    Tap("FailRewardedButton");
    EXPECT_EQ(InGameAdsManager::Instance()->RewardedRequests, 1);
    Frames(90);  // the stand-in video plays for a second
    EXPECT_FALSE(Shows("FailUI"));
    EXPECT_EQ(fight().TourStatus, FightGameplayManager::TourStatuses::Player);
    EXPECT_TRUE(game().GameState);
    ASSERT_EQ(fight().PlayerSideInGameFigures.size(), 2u);
    for (const auto& f : fight().PlayerSideInGameFigures) EXPECT_EQ(f->Power, 40);
    EXPECT_FALSE(inventory->GetFigureIsDeadStatus("Wizard_1"));
    EXPECT_FALSE(inventory->GetFigureIsDeadStatus("Archer_2"));
    EXPECT_FALSE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
    EXPECT_EQ(DataManager::BattleScoreOfLastFight(), score);  // the penalties stay booked
    EXPECT_EQ(Enemies().size(), enemiesLeft);                 // and the enemies as they were

    PlayToTheEnd();
    EXPECT_TRUE(ShowsEndLayout("SuccessUI"));
    LeaveWonLevel();
    EXPECT_EQ(DataManager::CurrentLevel(), 3);
}

// Levels count from 0: the five hand-made line-ups, then one generated from the loop totals.
TEST_F(FightE2ETest, TheFirstFiveLevelsAndAGeneratedOnePlayFromTheContent) {
    const std::vector<OwnedFigure> strong = {
        {"Knight", 60}, {"Archer", 60}, {"Robot", 60}, {"Wizard", 60}, {"Dragon", 60}};
    const std::vector<std::vector<int>> handMadePowers = {
        {2}, {2, 2}, {3, 2, 2}, {3, 2, 2}, {4, 3, 2, 2}};
    for (int level : {0, 1, 2, 3, 4, 59}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TearDown();
        SetUp();
        StartAt(level, strong, 100 + level);
        EnterFight();
        std::vector<int> powers;
        for (Figure* enemy : Enemies()) powers.push_back(enemy->Power);
        if (level < 5) {
            EXPECT_EQ(powers, handMadePowers[level]);
        } else {
            // 9 + 1 x (59 + 2 - 5): within one of the share each, the last takes the rest.
            const EnemySideFightPatternSO* pattern =
                fight().EnemySideFightManager->CurrentEnemySideFightPattern;
            ASSERT_NE(pattern, nullptr);
            const int count = static_cast<int>(pattern->EnemyInfos.size());
            ASSERT_GE(count, 1);
            ASSERT_LE(count, 5);
            EXPECT_EQ(static_cast<int>(powers.size()), count);
            const int share = 65 / count;
            for (int p : powers) EXPECT_TRUE(p >= share - 1 && p <= share + 2) << p;
        }
        PlayToTheEnd();
        EXPECT_TRUE(ShowsEndLayout("SuccessUI"));
        EXPECT_GT(CurrencyManager::Instance()->InGameCurrency, 0);
        LeaveWonLevel();
        EXPECT_EQ(DataManager::CurrentLevel(), level + 1);
    }
}

}  // namespace
