#pragma once
// A fresh headless engine per test with in-memory settings, tweens, touch input and haptics,
// and a small "GameScene" of six phases built by hand: each phase has a stand-in stage, one
// object shown before and one after the camera move, and a camera anchor.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Camera.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Tween/Tween.h"

namespace game_test {

// Designer values of the hand-built table, per phase.
struct PhaseSetup {
    float delay = 0.0f;
    bool initializeBeforeCameraMovement = false;
    bool hasAnchor = true;
    bool showCurrency = false;
    bool hasStage = true;
};

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 7});
        ff::Input::Reset();
        input_ = ff::Input::Install(*engine_);
        tweens_ = ff::Tween::Install(*engine_);
        ff::Haptics::Reset();
        ff::Haptics::SetLogging(false);
        for (PhaseSetup& p : setups) p = PhaseSetup{};
    }
    void TearDown() override {
        ff::Tween::KillAll();
        tweens_.Disconnect();
        input_.Disconnect();
        engine_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }

    // Registers and loads the scene (frame loop not yet run: Start comes with the first frame).
    void LoadScene() {
        ff::SceneManager::RegisterScene("GameScene", [this](ff::Scene& s) { Build(s); });
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow("GameScene"));
    }
    void Frames(int n) { engine_->RunFrames(n); }
    ff::Engine& engine() { return *engine_; }

    GamePlayManager* game() const { return GamePlayManager::Instance(); }
    ff::GameObject* Find(const std::string& name) const { return engine_->scene().Find(name); }
    // Found among inactive objects too.
    ff::GameObject* Object(const std::string& name) const {
        for (ff::GameObject* root : engine_->scene().Roots()) {
            if (root->name() == name) return root;
            if (ff::GameObject* o = root->FindDescendant(name)) return o;
        }
        return nullptr;
    }
    ff::GameObject* Before(int phase) const { return Object("Before" + std::to_string(phase)); }
    ff::GameObject* After(int phase) const { return Object("After" + std::to_string(phase)); }
    int InitCount(int phase) const;

    PhaseSetup setups[6];
    ff::Camera* mainCamera = nullptr;
    ff::Camera* childCamera = nullptr;

  private:
    void Build(ff::Scene& scene);

    std::unique_ptr<ff::Engine> engine_;
    ff::Connection input_;
    ff::Connection tweens_;
};

inline int GameTest::InitCount(int phase) const {
    GamePlayManager* g = game();
    switch (phase) {
        case 0:
            return g->FigurePackageShoppingManager->InitializeCount;
        case 1:
            return g->FigurePackageOpeningGameplayManager->InitializeCount;
        case 2:
            return g->DropPaintingGameplayManager->InitializeCount;
        case 3:
            return g->FigurePosingGameplayManager->InitializeCount;
        case 4:
            return g->FightGameplayManager->InitializeCount;
        default:
            return g->InventorySceneManager->InitializeCount;
    }
}

inline void GameTest::Build(ff::Scene& scene) {
    ff::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    mainCamera = cam->AddComponent<ff::Camera>();
    childCamera = scene.CreateObject("Child Camera", cam)->AddComponent<ff::Camera>();
    childCamera->SetDepth(1);

    ff::GameObject* managers = scene.CreateObject("Managers");
    managers->AddComponent<TovinTools::TouchManager>();
    managers->AddComponent<HapticManager>();
    managers->AddComponent<TutorialManager>();
    managers->AddComponent<FigureInventoryManager>();
    managers->AddComponent<InGameAdsManager>();
    auto* currency = managers->AddComponent<CurrencyManager>();
    currency->MainCurrencyGroup = scene.CreateObject("MainCurrencyGroup");

    ff::GameObject* stages = scene.CreateObject("Stages");
    auto* shop = scene.CreateObject("Shop", stages)->AddComponent<FigurePackageShoppingManager>();
    auto* opening =
        scene.CreateObject("Opening", stages)->AddComponent<FigurePackageOpeningGameplayManager>();
    auto* painting =
        scene.CreateObject("Painting", stages)->AddComponent<DropPaintingGameplayManager>();
    auto* posing =
        scene.CreateObject("Posing", stages)->AddComponent<FigurePosingGameplayManager>();
    auto* fight = scene.CreateObject("Fight", stages)->AddComponent<FightGameplayManager>();
    auto* inventory =
        scene.CreateObject("Inventory", stages)->AddComponent<InventorySceneManager>();
    shop->FightButton = scene.CreateObject("FightButton");
    shop->InventoryButton = scene.CreateObject("InventoryButton");
    auto* holder = scene.CreateObject("CardHolder")->AddComponent<CardHolder>();
    holder->PackagePrice = 100;
    shop->CardHolders.push_back(holder);

    auto* g = scene.CreateObject("GamePlayManager")->AddComponent<GamePlayManager>();
    g->FigurePackageShoppingManager = shop;
    g->FigurePackageOpeningGameplayManager = opening;
    g->DropPaintingGameplayManager = painting;
    g->FigurePosingGameplayManager = posing;
    g->FightGameplayManager = fight;
    g->InventorySceneManager = inventory;
    ff::GameObject* notice = scene.CreateObject("Notice");
    notice->SetActive(false);
    g->NoAvailableFigureErrorInfoTextObject = notice;

    StageGameplayManagerBase* stageOf[6] = {shop, opening, painting, posing, fight, inventory};
    for (int i = 0; i < 6; ++i) {
        const PhaseSetup& p = setups[i];
        GamePhaseStruct phase;
        phase.Name = "Phase" + std::to_string(i);
        ff::GameObject* before = scene.CreateObject("Before" + std::to_string(i));
        ff::GameObject* after = scene.CreateObject("After" + std::to_string(i));
        before->SetActive(i == 0);
        after->SetActive(i == 0);
        phase.SceneObjects = {{before, true}, {after, false}};
        if (p.hasAnchor) {
            ff::GameObject* anchor = scene.CreateObject("Anchor" + std::to_string(i));
            anchor->transform().SetPositionAndRotation({10.0f * i, 2, -5},
                                                       ff::Quaternion::Euler(5.0f * i, 0, 0));
            phase.CameraPos = anchor;
        }
        phase.CameraFov = 40.0f + 5.0f * i;
        phase.InitializeBeforeCameraMovement = p.initializeBeforeCameraMovement;
        if (p.hasStage) phase.StageGameplayManager = stageOf[i];
        phase.ShowMainCurrencyGroup = p.showCurrency;
        phase.Delay = p.delay;
        g->GamePhases.push_back(std::move(phase));
    }
}

}  // namespace game_test
