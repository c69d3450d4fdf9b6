/*
 * Builds the game scene in code, taking the designer's part from the phase table. BuildGameScene
 * makes the cameras, canvas and managers, then the table's anchors and props, then the stages with
 * their panels, and last the GamePlayManager that moves between phases. The builders share one
 * map, Named, from object name to GameObject; FillPhases looks the table's names up in it, so
 * whatever a phase refers to has to be in the map by then. When the table or the figure content
 * cannot be loaded, the managers, stages and panels still exist, but a notice is shown and the
 * phases are not filled.
 */
#include "App/GameScene.h"

// Sections: content loading / scene objects / placeholder stages / the recipe.

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "App/FigureContent.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GameManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PhaseTableReader.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/ChangeUITextOutlineColor.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/Storage/Directories.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

// Relative to the streaming assets folder. FillPhases also starts its messages with it, so that a
// fault names file and entry, as in "game/phases.json: phases[2].hideObjects".
constexpr const char* kPhaseTableFile = "game/phases.json";

// ---------------------------------------------------------------------------------------------
// Content loading
// ---------------------------------------------------------------------------------------------

std::optional<PhaseTableDescription> LoadPhaseTable() {
    // An unreadable file and a table that the parser refuses both end as nullopt. Each is logged
    // here with its own reason, so the caller has only to test the result.
    const std::string path = Directories::StreamingAssets() + "/" + kPhaseTableFile;
    std::ifstream file(path);
    if (!file) {
        Debug::LogError("GameScene: cannot read the phase table " + path +
                        "; the content folder is missing or incomplete");
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    // The path goes along with the text although the file is already read; the parser fills
    // `error` when it returns no table.
    auto table = ParsePhaseTable(text.str(), path, error);
    if (!table) Debug::LogError("GameScene: phase table refused: " + error);
    return table;
}

// ---------------------------------------------------------------------------------------------
// Scene objects
// ---------------------------------------------------------------------------------------------

using Named = std::map<std::string, GameObject*, std::less<>>;

// A shape name that matches none of the three, a misspelt one included, gives a box and no
// message.
std::shared_ptr<Mesh> MeshFor(const std::string& shape) {
    if (shape == "sphere") return Mesh::CreateSphere();
    if (shape == "capsule") return Mesh::CreateCapsule();
    if (shape == "cylinder") return Mesh::CreateCylinder();
    return Mesh::CreateBox();
}

// Returns the main camera. The front camera is not returned; ArrangeStartingPhase reaches it as a
// child of this one.
Camera* BuildCameras(Scene& scene) {
    GameObject* main = scene.CreateObject("Main Camera");
    main->SetTag("MainCamera");
    Camera* camera = main->AddComponent<Camera>();
    // The front layer is drawn by a child camera so that it always lies over the scene.
    GameObject* front = scene.CreateObject("Front Camera", main);
    Camera* frontCamera = front->AddComponent<Camera>();
    // The higher depth draws this camera after the main one. Clearing depth alone keeps the
    // picture already drawn, while the front layer is no longer hidden by nearer scene geometry.
    frontCamera->SetDepth(1);
    frontCamera->SetClearFlags(CameraClearFlags::DepthOnly);
    frontCamera->SetCullingMask(1u << Layers::FrontRender0);
    // The two masks are complements: the main camera draws every layer but FrontRender0, the front
    // camera that one alone. Without this line the front layer would be drawn twice, once among
    // the scene's objects.
    camera->SetCullingMask(Camera::kEverything & ~(1u << Layers::FrontRender0));
    return camera;
}

// Creates the table's objects and enters each in `named` under its own name. Names share one map
// across anchors and props, so on a duplicate the later entry wins the lookup, and a prop wins
// over an anchor; both objects still exist in the scene.
void BuildAnchorsAndProps(Scene& scene, const PhaseTableDescription& table, Named& named) {
    GameObject* anchors = scene.CreateObject("Camera Anchors");
    for (const AnchorDescription& a : table.anchors) {
        GameObject* anchor = scene.CreateObject(a.name, anchors);
        // An anchor is an object without a visible component; its position and rotation are the
        // camera pose that a phase asks for through "cameraAnchor".
        anchor->transform().SetPositionAndRotation(a.position, Quaternion::Euler(a.eulerAngles));
        named[a.name] = anchor;
    }
    GameObject* props = scene.CreateObject("Props");
    for (const PropDescription& p : table.props) {
        GameObject* prop = scene.CreateObject(p.name, props);
        prop->transform().SetPositionAndRotation(p.position, Quaternion::Euler(p.eulerAngles));
        prop->transform().SetLocalScale(p.scale);
        prop->AddComponent<MeshRenderer>(MeshFor(p.shape), Material::CreateLit(p.color, p.name));
        // An inactive prop is entered in the map all the same, so a phase can name it and show it
        // later.
        prop->SetActive(p.active);
        named[p.name] = prop;
    }
}

// `anchor` is a fraction of the parent's rectangle and `position` an offset from that point: {0.5,
// 0.5} is the centre and {1, 1} the top right corner, which is why the currency group there has a
// negative offset on both axes.
RectTransform* MakeRect(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                        Vector2 position, Vector2 size) {
    GameObject* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchor(anchor);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

// The text sits on an object of its own below `parent`. The component is returned, not the object,
// so that callers can go on to set the colour or reach the object through it.
Text* MakeLabel(Scene& scene, const std::string& name, GameObject* parent, const std::string& text,
                Vector2 anchor, Vector2 position, Vector2 size, float fontSize) {
    GameObject* object = MakeRect(scene, name, parent, anchor, position, size)->gameObject();
    auto* label = object->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    return label;
}

// All buttons have one size and hang from their parent's centre, so `position` alone lays out a
// row. At 300 wide, centres 340 apart leave gaps of 40: the shop's three stand at -340, 0 and 340,
// a pair at -170 and 170.
GameObject* MakeButton(Scene& scene, const std::string& name, GameObject* parent,
                       const std::string& label, Vector2 position, std::function<void()> onClick) {
    constexpr Vector2 kSize{300, 130};
    GameObject* object = MakeRect(scene, name, parent, {0.5f, 0.5f}, position, kSize)->gameObject();
    object->AddComponent<Image>()->SetColor(Color::FromHex(0xF2C14E));
    auto* button = object->AddComponent<Button>();
    // Pressing a screen button must not also touch the scene behind it.
    Handle<TovinTools::UIButtonTouchDisabler> gate =
        object->AddComponent<TovinTools::UIButtonTouchDisabler>();
    // The gate is held through a Handle and tested on each call, since the listener may outlive
    // the component. Down and up are both forwarded, so that the gate sees the end of a press as
    // well as its start.
    button->onPointerDown().AddListener([gate] {
        if (gate) gate->OnPointerDown();
    });
    button->onPointerUp().AddListener([gate] {
        if (gate) gate->OnPointerUp();
    });
    button->onClick().AddListener(std::move(onClick));
    Text* text = MakeLabel(scene, name + " Label", object, label, {0.5f, 0.5f}, {}, kSize, 52);
    text->SetColor(Color::FromHex(0x2B2B2B));
    return object;
}

GameObject* BuildCanvas(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    // The panels and the currency group are anchored to this rectangle, so it has to fill the
    // screen for their anchors to mean screen edges.
    canvas->AddComponent<RectTransform>()->Stretch();
    return canvas;
}

// ---------------------------------------------------------------------------------------------
// Placeholder stages
// ---------------------------------------------------------------------------------------------
// One panel per phase until the real stages replace them: buttons that move to the next
// phase, end the level, or go back to the shop. All of it lives here, in one place.

struct Stages {
    // Plain pointers to components that live on scene objects; the struct owns nothing and serves
    // only while the scene is being built. Callbacks that run later take a Handle instead.
    FigurePackageShoppingManager* shop;
    FigurePackageOpeningGameplayManager* opening;
    FigurePartsMergingGameplayManager* merging;
    DropPaintingGameplayManager* painting;
    FigurePosingGameplayManager* posing;
    FightGameplayManager* fight;
    InventorySceneManager* inventory;
};

constexpr int kPlaceholderPackagePrice = 100;

Stages BuildStages(Scene& scene) {
    GameObject* root = scene.CreateObject("Stages");
    Stages s{};
    s.shop = scene.CreateObject("FigurePackageShoppingManager", root)
                 ->AddComponent<FigurePackageShoppingManager>();
    s.opening = scene.CreateObject("FigurePackageOpeningGameplayManager", root)
                    ->AddComponent<FigurePackageOpeningGameplayManager>();
    s.merging = scene.CreateObject("FigurePartsMergingGameplayManager", root)
                    ->AddComponent<FigurePartsMergingGameplayManager>();
    s.painting = scene.CreateObject("DropPaintingGameplayManager", root)
                     ->AddComponent<DropPaintingGameplayManager>();
    s.posing = scene.CreateObject("FigurePosingGameplayManager", root)
                   ->AddComponent<FigurePosingGameplayManager>();
    s.fight =
        scene.CreateObject("FightGameplayManager", root)->AddComponent<FightGameplayManager>();
    s.inventory =
        scene.CreateObject("InventorySceneManager", root)->AddComponent<InventorySceneManager>();
    // Opening and merging share phase 1 (see the panel titles below), so the opening stage is
    // given the merging one directly.
    s.opening->Merging = s.merging;
    return s;
}

// Turns the "stage" text of a phase into its component. The keys are the spellings the phase table
// must use, case included; any other name gives null, which FillPhases reports. A new stage needs
// an entry here as well as in Stages and BuildStages.
StageGameplayManagerBase* StageByName(const Stages& s, const std::string& name) {
    const std::map<std::string, StageGameplayManagerBase*, std::less<>> byName{
        {"FigurePackageShoppingManager", s.shop},
        {"FigurePackageOpeningGameplayManager", s.opening},
        {"FigurePartsMergingGameplayManager", s.merging},
        {"DropPaintingGameplayManager", s.painting},
        {"FigurePosingGameplayManager", s.posing},
        {"FightGameplayManager", s.fight},
        {"InventorySceneManager", s.inventory},
    };
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void BuildPlaceholderPanels(Scene& scene, GameObject* canvas, const Stages& s, Named& named) {
    // The manager is looked up at each press, not captured: BuildGameScene creates the
    // GamePlayManager after these panels, so there is none to capture yet.
    auto game = [] { return GamePlayManager::Instance(); };
    // Makes a click handler bound to one phase number. The numbers are positions in GamePhases,
    // hence the order of "phases" in the table: reordering the table changes where these buttons
    // lead.
    auto go = [game](int phase) {
        return [game, phase] {
            if (GamePlayManager* g = game()) g->ChangeGamePhase(phase);
        };
    };
    // Creates the panel of a phase and enters it in the map, for example as "Phase2Panel". The
    // phase table can then list it among a phase's objects; showing and hiding the panel is left
    // to the phases.
    auto panel = [&](int phase, const std::string& title) {
        const std::string name = "Phase" + std::to_string(phase) + "Panel";
        GameObject* p =
            MakeRect(scene, name, canvas, {0.5f, 0.0f}, {0, 260}, {1040, 420})->gameObject();
        p->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
        Text* heading =
            MakeLabel(scene, name + " Title", p, title, {0.5f, 1.0f}, {0, -60}, {1000, 90}, 60);
        auto* outline = heading->gameObject()->AddComponent<ChangeUITextOutlineColor>();
        outline->OutlineColor = Color::FromHex(0x0B0E16);
        outline->Bold = true;
        named[name] = p;
        return p;
    };
    // For the stages that lie in a row. With phase 2, Next leads to phase 3 and Back to phase 0,
    // the shop, not to phase 1.
    auto nextAndBack = [&](int phase, const std::string& title) {
        GameObject* p = panel(phase, title);
        const std::string prefix = "Phase" + std::to_string(phase);
        MakeButton(scene, prefix + "NextButton", p, "Next", {170, -50}, go(phase + 1));
        MakeButton(scene, prefix + "BackButton", p, "Back", {-170, -50}, go(0));
    };

    GameObject* shopPanel = panel(0, "Shop");
    Handle<FigurePackageShoppingManager> shop = s.shop;
    MakeButton(scene, "BuyButton", shopPanel, "Buy", {-340, -50}, [shop] {
        if (shop) shop->BuyFirstPackage();
    });
    // The shop keeps the Fight and Inventory buttons as objects, so both are handed over here as
    // well as placed on the panel. The numbers 4 and 5 are the phases of the fight and inventory
    // panels below.
    s.shop->FightButton = MakeButton(scene, "FightButton", shopPanel, "Fight", {0, -50}, [game] {
        if (GamePlayManager* g = game()) g->GoToFightScene(4);
    });
    s.shop->InventoryButton =
        MakeButton(scene, "InventoryButton", shopPanel, "Inventory", {340, -50}, [game] {
            if (GamePlayManager* g = game()) g->GoToInventoryScene(5);
        });

    nextAndBack(1, "Opening and merging");
    nextAndBack(2, "Painting");
    nextAndBack(3, "Posing");

    GameObject* fightPanel = panel(4, "Fight");
    Handle<FightGameplayManager> fight = s.fight;
    // Ends the level with a fixed result. Both objects are tested before either is used, so a
    // press does the whole sequence or nothing. The fight is ended first, then the main menu is
    // loaded with the same result.
    auto endLevel = [game, fight](bool win) {
        return [game, fight, win] {
            GamePlayManager* g = game();
            if (!g || !fight) return;
            fight->EndFight(win);
            g->LoadMainMenu(win);
        };
    };
    MakeButton(scene, "WinButton", fightPanel, "Win", {-340, -50}, endLevel(true));
    MakeButton(scene, "LoseButton", fightPanel, "Lose", {0, -50}, endLevel(false));
    MakeButton(scene, "Phase4BackButton", fightPanel, "Back", {340, -50}, go(0));

    GameObject* inventoryPanel = panel(5, "Inventory");
    Handle<InventorySceneManager> inventory = s.inventory;
    MakeButton(scene, "RepairButton", inventoryPanel, "Repair", {-170, -50}, [inventory] {
        if (inventory) inventory->RepairAll();
    });
    MakeButton(scene, "Phase5BackButton", inventoryPanel, "Back", {170, -50}, go(0));

    // The shop's only card holder sits on the package on the shelf.
    if (auto it = named.find("ShopPackage"); it != named.end()) {
        // The package is a prop from the phase table, so this step depends on BuildAnchorsAndProps
        // having run. When the table did not load, or has no prop of this name, the shop gets no
        // card holder here.
        auto* holder = it->second->AddComponent<CardHolder>();
        holder->PackagePrice = kPlaceholderPackagePrice;
        s.shop->CardHolders.push_back(holder);
    }
}

// ---------------------------------------------------------------------------------------------
// The recipe
// ---------------------------------------------------------------------------------------------

void BuildManagers(Scene& scene, GameObject* canvas, Named& named) {
    GameObject* persistent = scene.CreateObject("GameManager");
    persistent->AddComponent<GameManager>();

    GameObject* managers = scene.CreateObject("Managers");
    // BuildGameScene fetches the FigureInventoryManager through this entry, even when the phase
    // table failed to load, so it must be set here and not depend on the table.
    named["Managers"] = managers;
    managers->AddComponent<TovinTools::TouchManager>();
    managers->AddComponent<HapticManager>();
    managers->AddComponent<TutorialManager>();
    managers->AddComponent<FigureInventoryManager>();
    managers->AddComponent<InGameAdsManager>();

    auto* currency = managers->AddComponent<CurrencyManager>();
    GameObject* group =
        MakeRect(scene, "MainCurrencyGroup", canvas, {1.0f, 1.0f}, {-220, -90}, {380, 110})
            ->gameObject();
    group->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
    // The currency manager is given both the group and the text inside it before
    // BuildCurrencyEffects receives the manager. The text starts empty.
    currency->MainCurrencyGroup = group;
    currency->CurrencyText =
        MakeLabel(scene, "CurrencyText", group, "", {0.5f, 0.5f}, {}, {360, 100}, 64);
    named["MainCurrencyGroup"] = group;
    BuildCurrencyEffects(*canvas, *currency);

    Text* notice = MakeLabel(scene, "NoAvailableFigureNotice", canvas,
                             "No figure is ready to fight", {0.5f, 0.5f}, {0, 200}, {900, 120}, 56);
    notice->SetColor(Color::FromHex(0xFF6B6B));
    // Hidden from the start; BuildGameScene passes the object to the GamePlayManager through its
    // map entry.
    notice->gameObject()->SetActive(false);
    named["NoAvailableFigureNotice"] = notice->gameObject();
}

// Translates the table's phases into GamePhases, in order, so that entry i becomes phase i.
// `game.GamePhases` must be empty on entry, because phases are appended. An unknown scene object,
// hidden object or stage makes the result false, but the loop goes on, so that one run logs all
// such names instead of the first alone.
template <class Resolve>
bool FillPhases(const PhaseTableDescription& table, const Stages& stages, Resolve resolve,
                GamePlayManager& game) {
    bool ok = true;
    for (size_t i = 0; i < table.phases.size(); ++i) {
        const PhaseDescription& d = table.phases[i];
        const std::string where =
            std::string(kPhaseTableFile) + ": phases[" + std::to_string(i) + "]";
        GamePhaseStruct phase;
        phase.Name = d.name;
        // The `else` belongs to the `if` inside the loop, so it runs once for each name that was
        // not found. `resolve` has logged the name by then.
        for (const PhaseObjectDescription& o : d.sceneObjects)
            if (GameObject* object = resolve(o.object, where + ".sceneObjects"))
                phase.SceneObjects.push_back({object, o.beforeCameraMovement});
            else
                ok = false;
        for (const std::string& name : d.hideObjects)
            if (GameObject* object = resolve(name, where + ".hideObjects"))
                phase.WillBeHidedObjects.push_back(object);
            else
                ok = false;
        phase.SetActiveSceneObjectBeforeCameramMovement =
            d.setActiveSceneObjectBeforeCameraMovement;
        // An empty anchor name is allowed: CameraPos stays unset, and ArrangeStartingPhase then
        // leaves the camera's pose as it is.
        if (!d.cameraAnchor.empty())
            phase.CameraPos = resolve(d.cameraAnchor, where + ".cameraAnchor");
        phase.CameraFov = d.cameraFov;
        phase.InitializeBeforeCameraMovement = d.initializeBeforeCameraMovement;
        // A phase may do without a stage; only a name that is given and not known counts as a
        // fault.
        if (!d.stage.empty()) {
            phase.StageGameplayManager = StageByName(stages, d.stage);
            if (!phase.StageGameplayManager) {
                Debug::LogError(where + ": \"stage\" \"" + d.stage +
                                "\" is not a stage of the game");
                ok = false;
            }
        }
        phase.ShowMainCurrencyGroup = d.showMainCurrencyGroup;
        phase.Delay = d.delay;
        game.GamePhases.push_back(std::move(phase));
    }
    return ok;
}

// The scene is authored in the starting phase's arrangement: its objects shown, the other
// phases' objects hidden, the camera on its anchor.
void ArrangeStartingPhase(GamePlayManager& game, Camera& camera) {
    // CurrentGamePhaseNo must be set and GamePhases filled before this runs, since the number is
    // used as an index into the list.
    const int start = game.CurrentGamePhaseNo;
    for (int i = 0; i < static_cast<int>(game.GamePhases.size()); ++i)
        if (i != start)
            for (const SceneObject& s : game.GamePhases[i].SceneObjects)
                if (s.Object) s.Object->SetActive(false);
    const GamePhaseStruct& phase = game.GamePhases[start];
    // Showing comes after hiding, because phases may share objects. If phases 0 and 1 both list
    // the same prop and the start is 0, the loop above hides it for phase 1 and this one shows it
    // again; the other way round it would stay hidden.
    for (const SceneObject& s : phase.SceneObjects)
        if (s.Object) s.Object->SetActive(true);
    if (GameObject* anchor = phase.CameraPos.Get())
        camera.transform().SetPositionAndRotation(anchor->transform().position(),
                                                  anchor->transform().rotation());
    // The front camera draws over the main camera's picture, so both need the same field of view
    // or the front layer would not line up with the scene. The `true` takes in inactive objects
    // too.
    for (Camera* c : camera.GetComponentsInChildren<Camera>(true))
        c->SetFieldOfView(phase.CameraFov);
}

// Adds the notice over whatever has been built so far; the reason itself is in the log.
void ShowSetUpFault(Scene& scene, GameObject* canvas) {
    MakeLabel(scene, "SetUpFault", canvas, "The game data could not be loaded; see the log.",
              {0.5f, 0.5f}, {}, {1000, 300}, 56)
        ->SetColor(Color::FromHex(0xFF6B6B));
}

}  // namespace

// The order matters: the panels need the stages and the "ShopPackage" prop, and the lookups at the
// end need the whole map. A missing table does not stop the build, so that the later steps find
// their objects and the notice has a canvas.
void BuildGameScene(Scene& scene) {
    Camera* camera = BuildCameras(scene);
    GameObject* canvas = BuildCanvas(scene);
    Named named;
    BuildManagers(scene, canvas, named);
    auto table = LoadPhaseTable();
    if (table) BuildAnchorsAndProps(scene, *table, named);
    Stages stages = BuildStages(scene);
    BuildPlaceholderPanels(scene, canvas, stages, named);

    GameObject* controller = scene.CreateObject("GamePlayManager");
    auto* game = controller->AddComponent<GamePlayManager>();
    game->FigurePackageShoppingManager = stages.shop;
    game->FigurePackageOpeningGameplayManager = stages.opening;
    game->FigurePartsMergingGameplayManager = stages.merging;
    game->DropPaintingGameplayManager = stages.painting;
    game->FigurePosingGameplayManager = stages.posing;
    game->FightGameplayManager = stages.fight;
    game->InventorySceneManager = stages.inventory;
    game->NoAvailableFigureErrorInfoTextObject = named["NoAvailableFigureNotice"];
    auto* inventory = named["Managers"]->GetComponent<FigureInventoryManager>();
    // The test of `table` comes first, so figure content is not installed without a phase table.
    // Either failure leaves before any phase is filled.
    if (!table || !InstallFigureContent(*game, *inventory, named)) {
        ShowSetUpFault(scene, canvas);
        return;
    }
    // Captures the map by reference, which is sound because it is used only inside this function.
    // It logs the place in the table and returns null, leaving it to the caller to decide what a
    // missing object means.
    auto resolve = [&named](const std::string& name, const std::string& where) -> GameObject* {
        auto it = named.find(name);
        if (it != named.end()) return it->second;
        Debug::LogError(where + ": no scene object named \"" + name +
                        "\"; add it to \"props\" or fix the name");
        return nullptr;
    };
    // Set before the phases are filled; ArrangeStartingPhase reads it to choose which arrangement
    // to show.
    game->CurrentGamePhaseNo = table->startPhase;
    if (!FillPhases(*table, stages, resolve, *game)) {
        game->GamePhases.clear();  // a half-resolved table would switch to wrong arrangements
        ShowSetUpFault(scene, canvas);
        return;
    }
    ArrangeStartingPhase(*game, *camera);
}

void RegisterGameScene() {
    SceneManager::RegisterScene(kGameSceneName, BuildGameScene);
}

}  // namespace ff::app
