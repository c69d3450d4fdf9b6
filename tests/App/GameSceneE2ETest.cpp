// Plays the real game scene headless through its touch input: every phase in turn through
// the placeholder panels with the bought figure's models on their stands, a won and a lost
// level with the scene reloaded, the repair, and a second run on the same data folder that
// reads the progress back from the settings file and sends coins to the counter.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "App/Program.h"
#include "App/Scene/FightAutoplay.h"
#include "App/Scene/FigureContent.h"
#include "App/Scene/GameScene.h"
#include "CloudBridges/AndroidAnalyticsService.h"
#include "Core/Core.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/UI.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

class GameSceneE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir =
            (fs::temp_directory_path() / ("figforge-e2e-" + std::to_string(::getpid()))).string();
        fs::remove_all(dataDir);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        fs::remove_all(dataDir);
    }

    std::vector<std::string> AnalyticsEvents() const {
        std::vector<std::string> out;
        std::ifstream file(dataDir + "/analytics.jsonl");
        for (std::string line; std::getline(file, line);) {
            auto record = nlohmann::json::parse(line, nullptr, false);
            if (record.is_discarded() || record.value("type", "") != "event" ||
                !record["params"].contains("level_id"))
                continue;
            out.push_back(record["name"].get<std::string>() + ":" +
                          std::to_string(record["params"]["level_id"].get<int>()));
        }
        return out;
    }

    std::string dataDir;
};

TEST_F(GameSceneE2ETest, PlaysEveryPhaseWinsLosesRepairsAndKeepsTheProgress) {
    int power = 0;
    std::string figure, second;
    {
        ProgramRun run(dataDir, true);
        EXPECT_EQ(run.phase(), 0);
        EXPECT_TRUE(run.Shows("Phase0Panel"));
        EXPECT_FALSE(run.Shows("Phase1Panel"));
        EXPECT_TRUE(run.Shows("MainCurrencyGroup"));
        EXPECT_EQ(CurrencyManager::Instance()->ShownText(), "150");

        // No figure yet: the fight button only shows the notice.
        run.Tap("FightButton");
        EXPECT_EQ(run.phase(), 0);
        EXPECT_TRUE(run.Shows("NoAvailableFigureNotice"));

        // Crafting, through touches alone: buy, open, merge, paint, pose.
        run.ChooseAndPay(0, false);
        run.PickPackage();
        EXPECT_EQ(run.phase(), 1);
        EXPECT_EQ(DataManager::Currency(), 50);
        figure = run.game().CurrentFigureID;
        ASSERT_NE(run.game().CurrentFigureSO, nullptr);
        EXPECT_EQ(figure, run.game().CurrentFigureSO->ID + "_1");
        power = FigureInventoryManager::Instance()->GetFigurePower(figure);
        EXPECT_GE(power, 1);
        // The counter counts down to the new balance instead of jumping.
        EXPECT_NE(CurrencyManager::Instance()->ShownText(), "50");
        EXPECT_TRUE(run.Shows("Phase1Panel"));
        EXPECT_FALSE(run.Shows("Phase0Panel"));
        EXPECT_FALSE(run.Shows("NoAvailableFigureNotice"));
        ASSERT_TRUE(run.OpenPackage());
        EXPECT_FALSE(run.Shows("MainCurrencyGroup"));
        EXPECT_EQ(run.Starts(run.game().FigurePartsMergingGameplayManager.Get()), 1);
        ASSERT_TRUE(run.MergeAllParts());
        run.Seconds(1.5f);
        ASSERT_EQ(run.phase(), 2);
        EXPECT_TRUE(run.Shows("Phase2Panel"));
        run.Tap("DoneButton");
        run.Seconds(1.5f);
        ASSERT_EQ(run.phase(), 3);
        ASSERT_TRUE(run.PoseToTheEnd());
        ASSERT_EQ(run.phase(), 4);

        // A won fight ends the level and reloads the scene.
        const uint64_t loads = ff::SceneManager::LoadCount();
        run.PlayFight();
        run.Frames(110);  // the end screen's pause and its decline button's delay
        EXPECT_TRUE(run.Shows("SuccessUI"));
        run.Tap("SuccessNoThanksButton");
        EXPECT_TRUE(run.Shows("WorldWideUI"));
        run.Frames(100);  // the rank view settles
        run.Tap("WorldWideContinueButton");
        EXPECT_EQ(ff::SceneManager::LoadCount(), loads + 1);
        EXPECT_EQ(run.phase(), 0);
        EXPECT_EQ(DataManager::CurrentLevel(), 1);
        EXPECT_EQ(DataManager::PlayerPlayCount(), 1);

        // The fight button now enters the fight with the living figure, worn down to one
        // point of power so that this fight is lost.
        FigureInventoryManager::Instance()->SaveFigurePower("Archer_1", 1);
        run.Tap("FightButton");
        EXPECT_EQ(run.phase(), 4);
        run.PlayFight();
        run.Frames(110);
        EXPECT_TRUE(run.Shows("FailUI"));
        FigureInventoryManager::Instance()->SaveFigurePower("Archer_1", power);
        run.Tap("FailNoThanksButton");
        EXPECT_EQ(ff::SceneManager::LoadCount(), loads + 2);
        EXPECT_EQ(DataManager::CurrentLevel(), 1);
        EXPECT_EQ(DataManager::PlayerPlayCount(), 2);
        EXPECT_TRUE(DataManager::LoadInventoryForRepair());
        EXPECT_TRUE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus(figure));

        // After the loss the repair tutorial leads to the inventory; the shop did not start.
        EXPECT_EQ(TutorialManager::Instance()->RepairTutorialShows, 1);
        EXPECT_EQ(run.Starts(run.game().FigurePackageShoppingManager.Get()), 0);
        run.Tap("InventoryButton");
        EXPECT_EQ(run.phase(), 5);
        EXPECT_TRUE(run.game().InventorySceneManager->OnlySpawnedDiedFigures);
        EXPECT_FALSE(DataManager::LoadInventoryForRepair());
        // The repair tutorial: the broken figure on the shelf, then its free repair.
        run.Frames(60);
        run.TapWorld("FigureHolder " + figure);
        run.Frames(40);
        EXPECT_TRUE(run.Shows("FigureInViewPanel"));
        EXPECT_FALSE(run.Shows("InViewRepairPurchaseButton"));
        run.Tap("RepairForFreeButton");
        EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus(figure));
        EXPECT_TRUE(DataManager::IsRepairTutorialCompleted());
        run.Tap("ExitFigureViewButton");
        run.Frames(40);
        run.Tap("ExitInventoryButton");
        EXPECT_EQ(run.phase(), 0);
        EXPECT_EQ(run.Starts(run.game().FigurePackageShoppingManager.Get()), 1);

        // A second figure from the same holder.
        DataManager::SetCurrency(200);
        run.ChooseAndPay(0, false);
        run.PickPackage();
        EXPECT_EQ(run.phase(), 1);
        second = run.game().CurrentFigureID;
    }
    {
        // Second launch on the same data folder.
        ProgramRun run(dataDir, true);
        EXPECT_EQ(DataManager::CurrentLevel(), 1);
        EXPECT_EQ(DataManager::PlayerPlayCount(), 2);
        EXPECT_EQ(DataManager::Currency(), 100);
        EXPECT_EQ(DataManager::PlayerFigureInventory(), figure + "#" + second + "#");
        EXPECT_EQ(second.substr(second.size() - 2), "_2");
        EXPECT_EQ(DataManager::CurrentFigureIDNo(), 2);
        EXPECT_FALSE(DataManager::LoadInventoryForRepair());
        EXPECT_TRUE(DataManager::IsRepairTutorialCompleted());
        EXPECT_TRUE(DataManager::IsSomePlayerSideFiguresDiedInLastFight());
        EXPECT_EQ(TutorialManager::Instance()->RepairTutorialShows, 0);
        EXPECT_EQ(run.Starts(run.game().FigurePackageShoppingManager.Get()), 1);
        EXPECT_FALSE(FigureInventoryManager::Instance()->GetFigureIsDeadStatus(figure));
        EXPECT_EQ(FigureInventoryManager::Instance()->GetFigurePower(figure), power);
        EXPECT_EQ(run.phase(), 0);
        EXPECT_EQ(CurrencyManager::Instance()->ShownText(), "100");

        // Coins fly from the middle of the window to the counter and credit on arrival.
        CurrencyManager* currency = CurrencyManager::Instance();
        currency->InceraseCurrencyWithEffect({270, 480, 0}, 7, 2, false);
        run.Frames(1);
        EXPECT_GE(run.Count("Canvas", "CurrencyCoin"), 1);
        EXPECT_EQ(DataManager::Currency(), 100);  // nothing credited before a coin arrives
        run.Frames(60);
        EXPECT_EQ(run.Count("Canvas", "CurrencyCoin"), 0);
        EXPECT_EQ(DataManager::Currency(), 107);  // coins of 2, 2, 2 and 1
        run.Frames(11 * 60);
        EXPECT_EQ(currency->ShownText(), "107");
    }
    EXPECT_EQ(AnalyticsEvents(),
              (std::vector<std::string>{"level_start:0", "level_complete:0", "level_start:1",
                                        "level_fail:1", "level_start:1", "level_start:1"}));
}

TEST_F(GameSceneE2ETest, ScreenButtonsDoNotTouchTheSceneBehindThem) {
    ProgramRun run(dataDir);
    int began = 0, ended = 0;
    auto* touch = TovinTools::TouchManager::Instance();
    auto b = touch->onTouchBegan.Subscribe([&](TovinTools::TouchInput) { ++began; });
    auto e = touch->onTouchEnded.Subscribe([&](TovinTools::TouchInput) { ++ended; });
    run.Tap("InventoryButton");
    EXPECT_EQ(run.phase(), 5);  // the button worked
    EXPECT_EQ(began, 0);        // the scene never saw the finger go down
    EXPECT_TRUE(touch->isActive);
    run.TapAt({540, 1200});  // open scene: no screen element there
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);  // the button's release does not reach the scene either
}

// A broken content file shows its fault on screen and nothing of the game under it.
TEST_F(GameSceneE2ETest, BrokenPhaseTableIsASetUpFaultOnScreenNotACrash) {
    std::ifstream realFile(std::string(FF_TEST_CONTENT_DIR) + "/game/phases.json");
    const nlohmann::json real = nlohmann::json::parse(realFile);
    nlohmann::json unknownObject = real;
    unknownObject["phases"][2]["sceneObjects"][0]["object"] = "Nowhere";
    nlohmann::json unknownStage = real;
    unknownStage["phases"][3]["stage"] = "PuppetShowManager";
    struct Case {
        const char* name;
        std::string text;
        const char* fault;  // shown on screen and logged
    };
    const Case cases[] = {
        {"too few phases", R"({"phases": [{"name": "only one"}]})", "exactly 6"},
        {"unknown object", unknownObject.dump(), "phases[2].sceneObjects: no scene object named"},
        {"unknown stage", unknownStage.dump(), "\"PuppetShowManager\" is not a stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = dataDir + "/content";
        fs::create_directories(content + "/game");
        fs::copy(std::string(FF_TEST_CONTENT_DIR) + "/figures", content + "/figures");
        fs::copy(std::string(FF_TEST_CONTENT_DIR) + "/battle", content + "/battle");
        fs::copy(std::string(FF_TEST_CONTENT_DIR) + "/inventory", content + "/inventory");
        fs::copy_file(std::string(FF_TEST_CONTENT_DIR) + "/game/crafting.json",
                      content + "/game/crafting.json", fs::copy_options::overwrite_existing);
        fs::copy_file(std::string(FF_TEST_CONTENT_DIR) + "/game/tutorial.json",
                      content + "/game/tutorial.json", fs::copy_options::overwrite_existing);
        std::ofstream(content + "/game/phases.json") << c.text;
        ff::Directories::SetStreamingAssets(content);
        std::vector<std::string> errors;
        auto log = ff::Debug::SubscribeLogMessages(
            [&](const std::string& m, const std::string&, ff::LogType t) {
                if (t == ff::LogType::Error) errors.push_back(m);
            });
        {
            ProgramRun run(dataDir);
            run.Frames(10);
            ASSERT_TRUE(run.Shows("SetUpFault"));
            const std::string shown =
                ff::Engine::Current().scene().Find("SetUpFault")->GetComponent<ff::Text>()->text();
            EXPECT_NE(shown.find("phases.json"), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.fault), std::string::npos) << shown;
            for (int phase = 0; phase < 6; ++phase)
                EXPECT_FALSE(run.Shows("Phase" + std::to_string(phase) + "Panel")) << phase;
            EXPECT_FALSE(run.Shows("ShopShelf"));
            EXPECT_TRUE(run.game().GamePhases.empty());
            run.game().ChangeGamePhase(1);  // refused, logged
            run.Frames(2);
            EXPECT_EQ(run.phase(), 0);
        }
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("phases.json"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.fault), std::string::npos) << errors.front();
        fs::remove_all(dataDir);
    }
}

}  // namespace
