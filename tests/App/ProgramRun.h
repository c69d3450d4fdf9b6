#pragma once
// One run of the program for the end-to-end tests, and the crafting loop played through the
// game's scripted player (exact touches on the screen points of the scene's objects).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Program.h"
#include "App/Scene/FigureContent.h"
#include "App/Scene/ScriptedPlayer.h"
#include "CloudBridges/AndroidAnalyticsService.h"
#include "Core/Core.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Camera.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/UI.h"
#include "Support/PastTheTutorial.h"
#include "Support/StageStarts.h"

// One run of the program: the data folder, the settings file, the engine and its runtime.
class ProgramRun {
  public:
    // `withAnalytics`: the framework's analytics service, which the game's events go through.
    // `inTutorial`: a fresh data folder starts in the tutorial, as a new player's does;
    // otherwise it plays as a player who has finished the tutorial.
    // `withFramework`: every framework service and the kit's test SDKs, as the program starts.
    // `headlessDeltaTime`: the fixed step of each frame, seconds (`figforge --fps`).
    explicit ProgramRun(const std::string& dataDir, bool withAnalytics = false,
                        bool inTutorial = false, bool withFramework = false,
                        float headlessDeltaTime = 1.0f / 60.0f) {
        ff::Directories::Configure(dataDir);
        std::string error;
        auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
        EXPECT_TRUE(store) << error;
        ff::Settings::UseBackend(std::move(store));
        if (!inTutorial) test_support::MarkTutorialDone();
        ff::sdk::GameAnalytics::Install(nullptr);  // a launch starts the SDK afresh
        ff::SceneManager::Reset();
        // As the program starts; by default without the framework services, which have
        // end-to-end tests of their own.
        if (withAnalytics && !withFramework) {
            Orvane::Core::RegisterService(std::make_shared<Orvane::AndroidAnalyticsService>());
            Orvane::Core::Initialize();
        }
        ff::app::ProgramOptions options;
        options.seed = 11;
        options.headlessDeltaTime = headlessDeltaTime;
        options.startFramework = withFramework;
        program_ = ff::app::Program::Start(options, error);
        EXPECT_TRUE(program_) << error;
        engine_ = &program_->engine();
        player_ = std::make_unique<ff::app::ScriptedPlayer>(*engine_);
        Frames(2);
    }
    ~ProgramRun() {
        player_.reset();
        program_.reset();
        Orvane::Core::ShutDown(true);
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);  // closes the file, as quitting does
    }

    ff::Engine& engine() { return *engine_; }
    ff::app::ScriptedPlayer& player() { return *player_; }
    void Frames(int n) { engine_->RunFrames(n); }
    // How often `stage` has started since this run began.
    int Starts(const StageGameplayManagerBase* stage) const { return starts_.Of(stage); }
    void TapAt(ff::Vector2 screen) { player_->TapAt(screen); }

    // Taps the named button at its place on the screen, as a finger would.
    // Taps the object of that name where the camera shows it (a figure on a shelf).
    void TapWorld(const std::string& name) {
        ff::GameObject* object = engine_->scene().Find(name);
        ASSERT_NE(object, nullptr) << name << " is not in the scene";
        const ff::Vector3 at = object->transform().position() + ff::Vector3{0, 1, 0};
        const ff::Vector3 screen = ff::Camera::main()->WorldToScreenPoint(at);
        TapAt({screen.x, screen.y});
    }
    void Tap(const std::string& button) {
        ff::GameObject* object = engine_->scene().Find(button);
        ASSERT_NE(object, nullptr) << button << " is not on screen";
        ASSERT_NE(object->GetComponent<ff::RectTransform>(), nullptr);
        player_->TapWidget(object);  // press, release (the click), switch, stage start
    }

    // Plays the fight on screen to its end with scripted drags: placement, then attacks.
    void PlayFight(int maxFrames = 60 * 120) {
        ASSERT_NE(FightGameplayManager::Instance(), nullptr);
        if (player_->PlayFight(maxFrames / 60.0f)) return;
        FightGameplayManager* fight = FightGameplayManager::Instance();
        FAIL() << "the fight did not end: tour " << static_cast<int>(fight->TourStatus)
               << ", loaded " << fight->PlayerSideFigureInventory.size() << ", placed "
               << fight->PlayerSideInGameFigures.size() << ", game running " << game().GameState
               << ", map "
               << (fight->CurrentMap ? fight->CurrentMap->gameObject()->name() : "none");
    }

    GamePlayManager& game() { return *GamePlayManager::Instance(); }
    // The model on a crafting stand (a prop of the phase table), or null.
    ff::GameObject* StandModel(const std::string& stand) {
        ff::GameObject* o = engine_->scene().Find(stand);
        auto* s = o ? o->GetComponent<ff::app::FigureModelStand>() : nullptr;
        return s ? s->Shown() : nullptr;
    }
    // Objects of that name anywhere under the root `root`.
    int Count(const std::string& root, const std::string& name) {
        ff::GameObject* r = engine_->scene().Find(root);
        int n = 0;
        if (r)
            for (ff::GameObject* child : r->children()) n += child->name() == name ? 1 : 0;
        return n;
    }
    int phase() { return game().CurrentGamePhaseNo; }
    bool Shows(const std::string& name) {
        ff::GameObject* o = engine_->scene().Find(name);
        return o && o->activeInHierarchy();
    }

    // --- The crafting loop, played through touches only ---

    ff::Vector2 ScreenOf(ff::Vector3 world) { return ff::app::Hand::ScreenOf(world); }
    // Press at `from`, move to `to` over `frames`, hold still `hold` frames, release.
    void Drag(ff::Vector2 from, ff::Vector2 to, int frames, int hold = 3) {
        player_->Drag(from, to, frames, hold);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60)); }

    // Touches a holder, pays, and waits until its packages can be flipped.
    void ChooseAndPay(size_t holder, bool withVideo) {
        auto* shop = game().FigurePackageShoppingManager.Get();
        ASSERT_LT(holder, shop->CardHolders.size());
        ASSERT_TRUE(player_->SelectHolder(*shop->CardHolders[holder]));
        Tap(withVideo ? "BuyWithVideoButton" : "BuyWithGoldButton");
        if (withVideo) Seconds(3.5f);  // the test video plays to its end
        Seconds(1.0f);
    }
    void SwipePackage() { player_->SwipePackages(); }
    void PickPackage() {
        Tap("PickPackageButton");
        Seconds(1.5f);
    }
    // Swipes sideways until the package tears open, then waits for merging to start.
    bool OpenPackage() { return player_->OpenPackage(); }
    // Drags every loose part onto the platform, parents first, until the figure is whole.
    bool MergeAllParts() { return player_->MergeAllParts(); }
    // Carries a drop from pot `pot` to the part, aimed so that it lands on the part.
    void PaintPart(size_t pot, const PaintableFigurePart& part) { player_->PaintPart(pot, part); }
    // Drags each pose's handle to its goal.
    bool PoseToTheEnd() {
        player_->PoseEachPose();
        Seconds(2.0f);
        return !game().FigurePosingGameplayManager->IsActive;
    }

  private:
    test_support::StageStarts starts_;
    std::unique_ptr<ff::app::Program> program_;
    ff::Engine* engine_ = nullptr;                     // the program's
    std::unique_ptr<ff::app::ScriptedPlayer> player_;  // exact touches, ads left to the tests
};
