/*
 * Builds the playable game scene from the designer data, or a fault message in its place. The data
 * is read first into one GameContent. Cameras, canvas, managers and stages are then made whatever
 * its state, and the content builders follow, each skipped once a fault is on record. The builders
 * share one map of named objects, and two of them work on stages taken from the phase controller,
 * so the stages must be connected to it beforehand. Filling the phases comes last and settles the
 * outcome: either the starting phase is arranged, or the built content is removed and the faults
 * are shown.
 */
#include "App/Scene/GameScene.h"

// The recipe. Sections: cameras and managers / set-up faults / the recipe.

#include "App/Scene/BattleContent.h"
#include "App/Scene/CraftingContent.h"
#include "App/Scene/FigureContent.h"
#include "App/Scene/GameStages.h"
#include "App/Scene/InventoryScene.h"
#include "App/Scene/MetaScreens.h"
#include "App/Scene/PhaseTableContent.h"
#include "App/Scene/TutorialContent.h"
#include "App/Scene/Widgets.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GameManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Render/Render.h"
#include "Platform/Window/Window.h"

namespace ff::app {
namespace {

// ---------------------------------------------------------------------------------------------
// Cameras and managers
// ---------------------------------------------------------------------------------------------

Camera* BuildCameras(Scene& scene) {
    GameObject* main = scene.CreateObject("Main Camera");
    main->SetTag("MainCamera");
    Camera* camera = main->AddComponent<Camera>();
    // The front layer is drawn by a child camera so that it always lies over the scene.
    GameObject* front = scene.CreateObject("Front Camera", main);
    Camera* frontCamera = front->AddComponent<Camera>();
    frontCamera->SetDepth(1);
    // Clearing depth alone keeps the picture the main camera has drawn, while nothing in the scene
    // can hide a front-layer object by being nearer.
    frontCamera->SetClearFlags(CameraClearFlags::DepthOnly);
    frontCamera->SetCullingMask(1u << Layers::FrontRender0);
    // The two masks complement each other: the FrontRender0 bit is set in the front camera and
    // cleared here, so no object is drawn by both.
    camera->SetCullingMask(Camera::kEverything & ~(1u << Layers::FrontRender0));
    // The stages are framed for a 9:16 screen; a taller phone sees their whole width too.
    for (Camera* each : {camera, frontCamera}) each->SetNarrowestAspect(9.0f / 16.0f);
    return camera;
}

// The managers that the builders below hand on to the stages and screens.
struct Managers {
    FigureInventoryManager* inventory = nullptr;
    TutorialManager* tutorial = nullptr;
};

// Besides the managers this makes the currency display and the notice that no figure can fight.
// Both go into `names`, where BuildGameScene and the content builders can find them.
Managers BuildManagers(Scene& scene, GameObject* canvas, SceneNames& names) {
    GameObject* persistent = scene.CreateObject("GameManager");
    persistent->AddComponent<GameManager>();

    GameObject* managers = scene.CreateObject("Managers");
    managers->AddComponent<TovinTools::TouchManager>();
    managers->AddComponent<HapticManager>();
    // The phase is looked up at each call because BuildGameScene creates the GamePlayManager only
    // after the managers. Without an instance the answer is 0.
    managers->AddComponent<SoundManager>()->GamePhase = [] {
        GamePlayManager* game = GamePlayManager::Instance();
        return game ? game->CurrentGamePhaseNo : 0;
    };
    Managers built;
    built.tutorial = managers->AddComponent<TutorialManager>();
    built.inventory = managers->AddComponent<FigureInventoryManager>();
    auto* ads = managers->AddComponent<InGameAdsManager>();
    ads->InterInterval = 60;  // matches the default minimum time between interstitials
    // The same late lookup as for the sound, but here a missing controller counts as the Shop
    // phase.
    ads->GamePhase = [] {
        GamePlayManager* game = GamePlayManager::Instance();
        return game ? game->CurrentGamePhaseNo : GamePhaseNo::Shop;
    };

    auto* currency = managers->AddComponent<CurrencyManager>();
    GameObject* group =
        MakeRect(scene, "MainCurrencyGroup", canvas, {1.0f, 1.0f}, {-220, -90}, {380, 110})
            ->gameObject();
    group->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
    currency->MainCurrencyGroup = group;
    currency->CurrencyText =
        MakeLabel(scene, "CurrencyText", group, "", {0.5f, 0.5f}, {}, {360, 100}, 64);
    names["MainCurrencyGroup"] = group;
    BuildCurrencyEffects(*canvas, *currency);

    Text* notice = MakeLabel(scene, "NoAvailableFigureNotice", canvas,
                             Tr("notice_no_fighter", "No figure is ready to fight"), {0.5f, 0.5f},
                             {0, 200}, {900, 120}, 56);
    notice->SetColor(Color::FromHex(0xFF6B6B));
    // Starts hidden. BuildGameScene passes the object on to the GamePlayManager, which decides
    // about showing it.
    notice->gameObject()->SetActive(false);
    names["NoAvailableFigureNotice"] = notice->gameObject();
    // The band over the screen while progress cannot be saved speaks the player's language too.
    SetUnsavedProgressText(Tr("unsaved_progress", kUnsavedProgressText));
    return built;
}

// ---------------------------------------------------------------------------------------------
// Set-up faults
// ---------------------------------------------------------------------------------------------

// What went wrong, on screen where the game would be: the first faults in full, the rest in
// the log.
void ShowSetUpFault(Scene& scene, GameObject* canvas, const std::vector<std::string>& faults) {
    constexpr size_t kShown = 3;
    std::string text = Tr("error_content", "The game data could not be loaded:");
    for (size_t i = 0; i < faults.size() && i < kShown; ++i) text += "\n" + faults[i];
    // With five faults the label shows three of them and then "(2 more in the log)".
    if (faults.size() > kShown)
        text += "\n" + Tr("error_content_more", "({0} more in the log)",
                          {std::to_string(faults.size() - kShown)});
    Text* label = MakeLabel(scene, "SetUpFault", canvas, text, {0.5f, 0.5f}, {}, {1000, 1200}, 40);
    label->SetColor(Color::FromHex(0xFF6B6B));
}

// Removes what the broken content built, so that none of it shows under the fault.
void RemoveBuilt(std::initializer_list<GameObject*> objects) {
    for (GameObject* object : objects) {
        // A root is null when its builder was skipped, since the caller lists every content root
        // whether or not it was built.
        if (!object) continue;
        object->SetActive(false);  // gone from this frame on; destroyed at its end
        Destroy(object);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The recipe
// ---------------------------------------------------------------------------------------------

GameContent LoadGameContent() {
    // Nothing here stops at a fault: the remaining loaders still run, so faults in several files
    // are collected in one pass.
    GameContent content;
    content.phaseTable = LoadPhaseTable(content);
    content.figureKinds = LoadShippedFigureKinds(content);
    content.battle = LoadBattleContent(content);
    content.crafting = LoadCraftingContent(content);
    content.inventory = LoadInventoryShelves(content);
    content.tutorial = LoadTutorialContent(content);
    return content;
}

// `content` is taken by value because building goes on adding faults to it: several builders and
// FillPhases receive it for that purpose.
void BuildGameScene(Scene& scene, GameContent content) {
    Camera* camera = BuildCameras(scene);
    GameObject* canvas = MakeCanvas(scene);
    SceneNames names;
    const Managers managers = BuildManagers(scene, canvas, names);
    // Every screen the player touches sits above the banner strip.
    GameObject* screensArea = MakeBannerSafeArea(scene, canvas);
    GameStages stages = BuildStages(scene);

    PhaseTableObjects tableObjects;
    // HasFaults is asked again before each content builder, not once for all, since an earlier
    // builder may have added a fault. A fault from loading skips all of them.
    if (!content.HasFaults() && content.phaseTable)
        tableObjects = BuildAnchorsAndProps(scene, *content.phaseTable, names);

    GameObject* controller = scene.CreateObject("GamePlayManager");
    auto* game = controller->AddComponent<GamePlayManager>();
    // Must come before the stage references are read from `game` below; `fight` and `shelves` are
    // taken from what is connected here.
    ConnectStages(stages, *game);
    // BuildManagers has already added this name. With a missing name, operator[] would insert a
    // null pointer and hand that on.
    game->NoAvailableFigureErrorInfoTextObject = names["NoAvailableFigureNotice"];
    game->OnLevelEnd.AddListener(&SoundManager::LevelEnded);

    FigureInventoryManager& inventory = *managers.inventory;
    FightGameplayManager* fight = game->FightGameplayManager.Get();
    InventorySceneManager* shelves = game->InventorySceneManager.Get();
    // `figureKinds` is dereferenced without a null test, so its loader has to record a fault
    // whenever it leaves the pointer null.
    if (!content.HasFaults()) BuildFigureContent(*content.figureKinds, *game, inventory, names);
    BattleObjects battle;
    if (!content.HasFaults() && content.battle && fight)
        battle =
            BuildBattle(scene, *screensArea, *fight, inventory, *content.battle, names, content);
    InventoryObjects inventoryObjects;
    if (!content.HasFaults() && content.inventory && shelves)
        inventoryObjects = BuildInventoryScene(scene, *screensArea, *shelves, managers.tutorial,
                                               *content.inventory, names);
    GameObject* screens = nullptr;
    if (!content.HasFaults()) screens = BuildMetaScreens(scene, *screensArea, fight, names);
    CraftingObjects crafting;
    if (!content.HasFaults() && content.crafting)
        crafting = BuildCraftingContent(scene, screensArea, *content.crafting, *content.figureKinds,
                                        *game, names, content);
    // Last: its hints sit on the other kinds' panels and props.
    if (!content.HasFaults() && content.tutorial)
        BuildTutorial(scene, *content.tutorial, *managers.tutorial, *game, names, content);
    // Phases refer to scene objects by name, so this waits until every builder has added to
    // `names`. The short circuit keeps FillPhases away from faulty content, and its own failure
    // leads to the fault message too.
    if (!content.HasFaults() && content.phaseTable &&
        FillPhases(*content.phaseTable, stages, names, *game, content)) {
        ArrangeStartingPhase(*game, *camera);
        return;
    }
    // Only the content's own roots go. The canvas has to stay because the fault label is placed on
    // it, and the cameras, managers and stages stay as well.
    RemoveBuilt({tableObjects.anchors, tableObjects.props, battle.world, battle.screens, screens,
                 crafting.world, crafting.panels, inventoryObjects.world,
                 inventoryObjects.screens});
    ShowSetUpFault(scene, canvas, content.faults);
}

void BuildGameScene(Scene& scene) {
    BuildGameScene(scene, LoadGameContent());
}

void RegisterGameScene() {
    // The lambda picks the overload that takes only the scene, so LoadGameContent runs again at
    // each load.
    SceneManager::RegisterScene(kGameSceneName, [](Scene& scene) { BuildGameScene(scene); });
}

}  // namespace ff::app
