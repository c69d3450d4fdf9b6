/*
 * Runs the game's scene on a headless engine and hands tests the means to drive and inspect it.
 * SetUp replaces the global services, LoadScene registers Build under the scene's name and loads
 * it, and Build adapts the content to `setups` before the game's builder consumes it. A test
 * therefore calls SetUp, changes `setups`, calls LoadScene and then advances time with Frames.
 * TearDown takes the same global services down again, so no state passes to the next test.
 */
#pragma once
// A fresh headless engine per test with in-memory settings, tweens, touch input and haptics,
// and the real "GameScene" built by the game's own builders from content/: its stages,
// managers, panels and phase table. For each phase the fixture sets the designer values from
// `setups` and adds one object shown before and one after the camera move ("Before<N>",
// "After<N>") and a camera anchor ("Anchor<N>"), so tests can watch a phase switch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "App/Scene/GameScene.h"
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
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Tween/Tween.h"
#include "Support/PastTheTutorial.h"
#include "Support/StageStarts.h"

namespace game_test {

// Designer values of the hand-built table, per phase.
struct PhaseSetup {
    float delay = 0.0f;
    bool initializeBeforeCameraMovement = false;
    // When false, the phase's anchor name stays empty and no "Anchor<N>" is added.
    bool hasAnchor = true;
    bool showCurrency = false;
    // When true, the phase keeps the stage named in the content; when false, that name is cleared.
    bool hasStage = true;
};

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        // Settings move to memory before the tutorial is marked done and before the engine exists,
        // so the later steps work on the test's own store.
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        engine_ = std::make_unique<ff::Engine>(
            ff::EngineConfig{.headlessDeltaTime = frameSeconds, .seed = 7});
        ff::Input::Reset();
        input_ = ff::Input::Install(*engine_);
        tweens_ = ff::Tween::Install(*engine_);
        ff::Haptics::Reset();
        ff::Haptics::SetLogging(false);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        // Designer values return to their defaults here, so a test must change `setups` after
        // SetUp and before LoadScene.
        for (PhaseSetup& p : setups) p = PhaseSetup{};
    }
    // Tweens are killed and the connections dropped while the engine still exists. Tests that run
    // several cases also call this in mid-test, each time followed by SetUp.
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
        // The builder stays registered, so a later load of "GameScene" by name runs Build again
        // and reads `setups` anew.
        ff::SceneManager::RegisterScene("GameScene", [this](ff::Scene& s) { Build(s); });
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow("GameScene"));
    }
    void Frames(int n) { engine_->RunFrames(n); }
    ff::Engine& engine() { return *engine_; }

    GamePlayManager* game() const { return GamePlayManager::Instance(); }
    ff::GameObject* Find(const std::string& name) const { return engine_->scene().Find(name); }
    // Found among inactive objects too.
    ff::GameObject* Object(const std::string& name) const {
        // Each root is compared before its descendants and the first match wins; the result is
        // null when nothing has the name.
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
    float frameSeconds = 1.0f / 60.0f;  // one headless frame; set before SetUp runs
    // Both cameras are set at the end of Build, so they are null before LoadScene. The scene owns
    // them.
    ff::Camera* mainCamera = nullptr;
    ff::Camera* childCamera = nullptr;

  private:
    void Build(ff::Scene& scene);

    std::unique_ptr<ff::Engine> engine_;
    test_support::StageStarts starts_;
    ff::Connection input_;
    ff::Connection tweens_;
};

// Maps a phase index to the manager that runs the phase and asks `starts_` for its count. Every
// index outside 0 to 4 falls to the inventory stage, so 5 is its regular number.
inline int GameTest::InitCount(int phase) const {
    GamePlayManager* g = game();
    switch (phase) {
        case 0:
            return starts_.Of(g->FigurePackageShoppingManager.Get());
        case 1:
            return starts_.Of(g->FigurePackageOpeningGameplayManager.Get());
        case 2:
            return starts_.Of(g->DropPaintingGameplayManager.Get());
        case 3:
            return starts_.Of(g->FigurePosingGameplayManager.Get());
        case 4:
            return starts_.Of(g->FightGameplayManager.Get());
        default:
            return starts_.Of(g->InventorySceneManager.Get());
    }
}

inline void GameTest::Build(ff::Scene& scene) {
    ff::app::GameContent content = ff::app::LoadGameContent();
    ASSERT_FALSE(content.HasFaults()) << content.faults.front();
    PhaseTableDescription& table = *content.phaseTable;
    ASSERT_EQ(table.phases.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const PhaseSetup& p = setups[i];
        const std::string n = std::to_string(i);
        PhaseDescription& phase = table.phases[i];
        for (const char* which : {"Before", "After"}) {
            PropDescription prop;
            prop.name = which + n;
            prop.shape = "box";
            // Only the first phase's pair starts out active; the others have to be switched on by
            // their phase.
            prop.active = i == 0;
            table.props.push_back(prop);
        }
        phase.sceneObjects.push_back({"Before" + n, true});
        phase.sceneObjects.push_back({"After" + n, false});
        // The content's own anchor is dropped in either case, so `hasAnchor` alone decides whether
        // the phase has one.
        phase.cameraAnchor.clear();
        if (p.hasAnchor) {
            // The values differ per phase so that the camera shows which phase it reached: phase 2
            // gets {20, 2, -5} and {10, 0, 0}, with a field of view of 40 + 5 * 2 = 50.
            table.anchors.push_back({"Anchor" + n, {10.0f * i, 2, -5}, {5.0f * i, 0, 0}});
            phase.cameraAnchor = "Anchor" + n;
        }
        phase.cameraFov = 40.0f + 5.0f * i;
        phase.initializeBeforeCameraMovement = p.initializeBeforeCameraMovement;
        if (!p.hasStage) phase.stage.clear();
        phase.showMainCurrencyGroup = p.showCurrency;
        phase.delay = p.delay;
    }
    // `table` and `phase` refer into `content`, so every change has to be made before it is moved
    // away here.
    ff::app::BuildGameScene(scene, std::move(content));
    ff::GameObject* camera = scene.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    mainCamera = camera->GetComponent<ff::Camera>();
    childCamera = camera->FindChild("Front Camera")->GetComponent<ff::Camera>();
}

}  // namespace game_test
