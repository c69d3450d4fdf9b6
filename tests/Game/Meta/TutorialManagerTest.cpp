// The tutorial's step machine in a small scene of its own: the fresh-start reset before the
// phase controller reads the player data, the steps' objects, the first level's steps after
// that level is won, the end of the list, and a hand that stops when its step is over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Settings.h"

namespace {

constexpr int kSteps = 20;

class TutorialManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 3});
    }
    void TearDown() override {
        engine_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    // A tutorial of kSteps steps, step n showing "Hint<n>" and hiding the one before; steps
    // 1 and 16 save their number; step 4 starts the merging hand.
    void Load() {
        ff::SceneManager::RegisterScene("T", [this](ff::Scene& scene) {
            auto* t = scene.CreateObject("Managers")->AddComponent<TutorialManager>();
            ff::GameObject* previous = nullptr;
            for (int i = 0; i < kSteps; ++i) {
                ff::GameObject* hint = scene.CreateObject("Hint" + std::to_string(i));
                hint->SetActive(false);
                TutorialManager::TutorialStep step;
                step.SaveTutorialStepNo = i == 1 || i == 16;
                step.ObjectsWillBeEnabled = {hint};
                step.DelayForObjectsWillBeEnable = 0.1f;
                if (previous) step.ObjectsWillDisabled = {previous};
                previous = hint;
                step.MergingTutorial = i == 4;
                t->TutorialSteps.push_back(step);
            }
            hand = scene.CreateObject("Hand");
            from = scene.CreateObject("From");
            to = scene.CreateObject("To");
            to->transform().SetPosition({10, 0, 0});
            t->MergingTutorialHand = hand;
            t->MergingPath = {[this] { return from; }, [this] { return to; }};
            auto* game = scene.CreateObject("GamePlayManager")->AddComponent<GamePlayManager>();
            game->GamePhases.resize(6);
        });
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow("T"));
        Frames(1);
        tutorial = TutorialManager::Instance();
        ASSERT_NE(tutorial, nullptr);
    }
    void Frames(int n) { engine_->RunFrames(n); }
    bool Shown(int hint) {
        for (ff::GameObject* root : engine_->scene().Roots())
            if (root->name() == "Hint" + std::to_string(hint)) return root->activeSelf();
        return false;
    }

    TutorialManager* tutorial = nullptr;
    ff::Handle<ff::GameObject> hand, from, to;

  private:
    std::unique_ptr<ff::Engine> engine_;
};

TEST_F(TutorialManagerTest, AFreshStartResetsThePlayerDataBeforeTheControllerReadsIt) {
    // Left over from an earlier install: a repair flag and dead figures.
    DataManager::SetLoadInventoryForRepair(true);
    DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(true);
    DataManager::SetCurrency(7);
    Load();
    EXPECT_EQ(tutorial->RepairTutorialShows, 0);  // not stranded in the repair tutorial
    EXPECT_FALSE(tutorial->IsInRepairTutorial);
    EXPECT_FALSE(DataManager::LoadInventoryForRepair());
    EXPECT_EQ(DataManager::Currency(), DataManager::DefaultCurrencyAmount);
    EXPECT_TRUE(tutorial->IsInTutorial);
    EXPECT_EQ(tutorial->CurrentTutorialStepNo, 0);
    EXPECT_FALSE(Shown(0));  // after its delay
    Frames(10);
    EXPECT_TRUE(Shown(0));
}

// A save with progress whose step key went bad (gone, text, renamed) is kept whole, with one
// error that names the key; without progress the key's absence is a new player's and resets.
TEST_F(TutorialManagerTest, ABadStepKeyBesideProgressKeepsTheSaveAndNamesTheKey) {
    struct Case {
        const char* name;
        void (*damage)();
        int level, plays;
        bool reset;
    };
    const Case cases[] = {
        {"missing", [] { ff::Settings::DeleteKey("TutorialStepNo"); }, 30, 41, false},
        {"text", [] { ff::Settings::SetString("TutorialStepNo", "16"); }, 30, 41, false},
        {"renamed",
         [] {
             ff::Settings::DeleteKey("TutorialStepNo");
             ff::Settings::SetInt("TutorialStepNo ", 16);
         },
         30, 41, false},
        {"a counted play only", [] { ff::Settings::DeleteKey("TutorialStepNo"); }, 0, 1, false},
        {"a new player", [] { ff::Settings::DeleteKey("TutorialStepNo"); }, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<std::string> errors;
        ff::Connection log = ff::Debug::SubscribeLogMessages(
            [&](const std::string& m, const std::string&, ff::LogType t) {
                if (t == ff::LogType::Error) errors.push_back(m);
            });
        std::string inventory;
        for (int i = 1; i <= 26; ++i) {
            const std::string id = "Knight_" + std::to_string(i);
            inventory += id + "#";
            ff::Settings::SetInt(id + "?Power", 12);
        }
        DataManager::SetPlayerFigureInventory(inventory);
        DataManager::SetCurrentFigureIDNo(26);
        DataManager::SetCurrentLevel(c.level);
        DataManager::SetPlayerPlayCount(c.plays);
        DataManager::SetCurrency(4321);
        DataManager::SetTutorialStepNo(16);
        c.damage();
        Load();
        log.Disconnect();
        if (c.reset) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(DataManager::PlayerFigureInventory(), "");
            EXPECT_EQ(DataManager::Currency(), DataManager::DefaultCurrencyAmount);
            continue;
        }
        EXPECT_EQ(DataManager::CurrentLevel(), c.level);
        EXPECT_EQ(DataManager::PlayerPlayCount(), c.plays);
        EXPECT_EQ(DataManager::SplitInventory(DataManager::PlayerFigureInventory()).size(), 26u);
        EXPECT_EQ(ff::Settings::GetInt("Knight_26?Power", 0), 12);
        EXPECT_EQ(DataManager::CurrentFigureIDNo(), 26);
        EXPECT_EQ(DataManager::Currency(), 4321);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("\"TutorialStepNo\""), std::string::npos) << errors[0];
    }
}

TEST_F(TutorialManagerTest, StepsShowTheirObjectsAndSaveTheirNumber) {
    Load();
    Frames(10);
    tutorial->NextTutorialStep();
    Frames(10);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(DataManager::TutorialStepNo(), 1);
    tutorial->NextTutorialStep();
    EXPECT_EQ(DataManager::TutorialStepNo(), 1);  // step 2 does not save
    // A later start neither resets nor starts over: steps after the saved one repeat.
    DataManager::SetCurrency(999);
    Load();
    EXPECT_EQ(DataManager::Currency(), 999);
    EXPECT_EQ(tutorial->CurrentTutorialStepNo, 1);
    EXPECT_TRUE(tutorial->IsInTutorial);
}

TEST_F(TutorialManagerTest, AfterTheFirstLevelItsStepsAreDroppedAndThePowerUpStepsRun) {
    DataManager::SetTutorialStepNo(3);
    DataManager::SetCurrentLevel(1);
    DataManager::SetCurrency(500);
    Load();
    EXPECT_EQ(DataManager::Currency(), 500);  // no reset once a step was saved
    EXPECT_TRUE(tutorial->IsInTutorial);
    Frames(10);
    EXPECT_FALSE(Shown(3));  // a first-level step is not shown on level 1
    tutorial->NextTutorialStep();
    EXPECT_FALSE(tutorial->IsInTutorial);
    EXPECT_EQ(tutorial->CurrentTutorialStepNo, 3);

    DataManager::SetTutorialStepNo(16);
    Load();
    Frames(10);
    EXPECT_TRUE(Shown(16));
    for (int i = 17; i < kSteps; ++i) tutorial->NextTutorialStep();
    EXPECT_TRUE(tutorial->IsInTutorial);
    tutorial->NextTutorialStep();  // past the last step: over for good
    EXPECT_FALSE(tutorial->IsInTutorial);
    EXPECT_EQ(DataManager::TutorialStepNo(), kSteps);
    tutorial->NextTutorialStep();
    EXPECT_FALSE(tutorial->IsInTutorial);
    EXPECT_EQ(DataManager::TutorialStepNo(), kSteps);
}

TEST_F(TutorialManagerTest, AHandWalksToItsEndAndStopsWhenItsStepIsOver) {
    DataManager::SetTutorialStepNo(1);
    Load();
    for (int i = 0; i < 3; ++i) tutorial->NextTutorialStep();  // step 4: the merging hand
    Frames(7);
    const float x = hand->transform().position().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 10.0f);
    Frames(20);
    EXPECT_GT(hand->transform().position().x, x);  // about 3 units a second
    tutorial->NextTutorialStep();
    Frames(2);
    const float stopped = hand->transform().position().x;
    Frames(20);
    EXPECT_FLOAT_EQ(hand->transform().position().x, stopped);
}

}  // namespace
