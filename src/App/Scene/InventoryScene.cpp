/*
 * Builds the figure inventory from the shelves description: walls and figure holders in the world,
 * and panels for browsing and for looking at one figure. Most of the work is filling the fields of
 * the InventorySceneManager, which receives templates, layout numbers, buttons and texts to work
 * with. The world is made first, then the movement controller, then the screens, whose arrow
 * buttons need that controller. Objects that other content refers to go into `names`, and the two
 * roots are returned so that the caller can remove them again.
 */
#include "App/Scene/InventoryScene.h"

// Sections: content / the shelves / the screens.

#include "App/Scene/Widgets.h"
#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneManager.h"
#include "Game/Battle/InventorySceneMovementController.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

constexpr float kShelfThickness = 0.2f;
constexpr float kHolderSize = 2.2f;  // the tap box around a figure

// ---------------------------------------------------------------------------------------------
// The shelves
// ---------------------------------------------------------------------------------------------

GameObject* Box(Scene& scene, const std::string& name, GameObject* parent, Vector3 localPosition,
                Vector3 scale, Color color) {
    GameObject* box = scene.CreateObject(name, parent);
    box->transform().SetLocalPosition(localPosition);
    box->transform().SetLocalScale(scale);
    box->AddComponent<MeshRenderer>(Mesh::CreateBox(), Material::CreateLit(color, name));
    return box;
}

// The recipe captures the description by value because the manager keeps the template, which can
// outlive the caller's description.
PrefabRef WallTemplate(const InventoryShelvesDescription& d) {
    return std::make_shared<Prefab>("InventoryFigureWall", [d](GameObject& root) {
        Scene& scene = root.scene();
        auto* wall = root.AddComponent<InventoryFigureWall>();
        const Vector3 size = d.wallSize;
        // The centre is raised by half the height and pushed back by half the depth, so the board
        // stands on the wall's origin with its front at z 0. A wall 6 high has its centre at 3.
        Box(scene, "Backboard", &root, {0, size.y / 2, size.z / 2}, size, d.wallColor);
        for (int row = 0; row < d.rows; ++row) {
            // With a first offset of 1 and a distance of 2.5, rows 0, 1 and 2 lie at 1, 3.5 and 6.
            // Each shelf's centre is half its thickness lower, which puts its top at the height
            // where the figures stand.
            const float y = d.firstFigureOffset.y + d.distanceBetweenFigures.y * row;
            Box(scene, "Shelf" + std::to_string(row), &root,
                {0, y - kShelfThickness / 2, d.firstFigureOffset.z},
                {size.x, kShelfThickness, 1.4f}, d.shelfColor);
        }
        // This and CameraPos are bare markers without meshes. As children of the wall they move
        // with it, so a further wall placed elsewhere has its own figure start and camera place.
        GameObject* first = scene.CreateObject("FirstFigurePos", &root);
        first->transform().SetLocalPosition(d.firstFigureOffset);
        GameObject* camera = scene.CreateObject("CameraPos", &root);
        camera->transform().SetLocalPosition(d.cameraOffset);
        camera->transform().SetLocalRotation(Quaternion::Euler(d.cameraRotation));
        wall->FirstFigurePos = first;
        wall->CameraPos = camera;
    });
}

PrefabRef HolderTemplate(const InventoryShelvesDescription& d) {
    // Made once ahead of the recipe, not again for each holder. Its alpha comes from the data.
    auto seeThrough = Material::CreateLit(Color(0.75f, 0.8f, 0.9f, d.deadAlpha), "Broken");
    return std::make_shared<Prefab>("InventoryFigureHolder", [d, seeThrough](GameObject& root) {
        Scene& scene = root.scene();
        auto* holder = root.AddComponent<InventoryFigureHolder>();
        // The centre is raised by half the size, 1.1, so the box reaches from the holder's base to
        // 2.2 above it and not below the shelf.
        root.AddComponent<BoxCollider>(BoxColliderDef{
            .size = {kHolderSize, kHolderSize, kHolderSize}, .center = {0, kHolderSize / 2, 0}});
        // Left at the holder's origin, which is the middle of the tap box's base.
        GameObject* spawn = scene.CreateObject("FigureSpawnPos", &root);
        GameObject* camera = scene.CreateObject("CamPos", &root);
        camera->transform().SetLocalPosition(d.holderCameraOffset);
        camera->transform().SetLocalRotation(Quaternion::Euler(d.holderCameraRotation));
        // The power text and the broken notice both hang under this object, so hiding or moving it
        // takes both along.
        GameObject* labels = scene.CreateObject("GeneralCanvas", &root);
        labels->transform().SetLocalPosition({0, -0.35f, -0.8f});
        GameObject* power = scene.CreateObject("PowerText", labels);
        auto* powerText = power->AddComponent<TextMesh>();
        powerText->SetCharacterSize(0.45f);
        powerText->SetColor(Color::FromHex(0xFFE08A));
        GameObject* dead = scene.CreateObject("DeadInfoPanel", labels);
        auto* deadText = dead->AddComponent<TextMesh>();
        deadText->SetText(Tr("inventory_broken", "Broken"));
        deadText->SetCharacterSize(0.4f);
        deadText->SetColor(Color::FromHex(0xFF6B6B));
        // Starts hidden, as do the shards below: a fresh holder shows no damage until the
        // InventoryFigureHolder, which is given both objects, turns them on.
        dead->SetActive(false);
        GameObject* broken = scene.CreateObject("BrokenGroupObject", &root);
        // The pieces sit side by side at x -0.5, 0 and 0.5. At 0.12 high and centred at 0.08, they
        // lie just above the holder's base.
        for (int i = 0; i < 3; ++i)
            Box(scene, "Shard" + std::to_string(i), broken, {-0.5f + 0.5f * i, 0.08f, -0.5f},
                {0.22f, 0.12f, 0.18f}, Color::FromHex(0x9A9AA8));
        broken->SetActive(false);
        holder->FigureSpawnPos = spawn;
        holder->CamPos = camera;
        holder->GeneralCanvas = labels;
        holder->PowerText = powerText;
        holder->DeadInfoPanel = dead;
        holder->BrokenGroupObject = broken;
        holder->TransparentMat = seeThrough;
    });
}

// The recipe starts the burst itself, so whoever instantiates the template need not call Play.
PrefabRef Effect(const std::string& name, Color color) {
    return std::make_shared<Prefab>(name, [color](GameObject& o) {
        auto* burst = o.AddComponent<ParticleBurst>();
        burst->SetStartColor(color);
        burst->Play();
    });
}

// Only the first wall is made here. For more, the manager gets the same template, the parent
// object and the distance between walls.
GameObject* BuildShelves(Scene& scene, InventorySceneManager& inventory,
                         const InventoryShelvesDescription& d) {
    // At the world origin: the shelf points are read in world space and used as local ones.
    GameObject* world = scene.CreateObject("InventoryWalls");
    PrefabRef wallTemplate = WallTemplate(d);
    GameObject* first = wallTemplate->Instantiate(world);
    first->SetName("InventoryFigureWall");
    first->transform().SetPosition(d.firstWallPosition);
    GameObject* defaultCam = scene.CreateObject("InventoryDefaultCamPos", world);
    defaultCam->transform().SetRotation(Quaternion::Euler(d.cameraRotation));
    // The component exists because the wall's recipe adds it to its root, which is the object that
    // Instantiate returned.
    inventory.FirstFigureWall = first->GetComponent<InventoryFigureWall>();
    inventory.FigureWallTemplate = wallTemplate;
    inventory.HolderParent = world;
    inventory.DefaultCamPos = defaultCam;
    inventory.XDistanceBetweenWalls = d.xDistanceBetweenWalls;
    inventory.DistanceBetweenFigures = d.distanceBetweenFigures;
    // Columns come first, then rows. WallTemplate draws one shelf for each of the same `rows`,
    // spaced by the same distance, so a change to one side alone would leave figures without a
    // shelf under them.
    inventory.ColumnAndRowCountPerGroup = {d.columns, d.rows};
    inventory.FigureHolderTemplate = HolderTemplate(d);
    inventory.RepairParticleTemplate = Effect("RepairParticle", Color::FromHex(0x6BCB77));
    inventory.PowerUpParticleTemplate = Effect("PowerUpParticle", Color::FromHex(0xFFD23F));
    inventory.DefaultPackagePrice = d.packagePrice;
    world->SetActive(false);  // shown with the inventory phase
    return world;
}

// ---------------------------------------------------------------------------------------------
// The screens
// ---------------------------------------------------------------------------------------------

Button* ScreenButton(Scene& scene, const std::string& name, GameObject* parent,
                     const std::string& label, Vector2 anchor, Vector2 position,
                     std::function<void()> onClick, Color color = Color::FromHex(0xF2C14E),
                     Vector2 size = {300, 130}) {
    ButtonDef def;
    def.anchor = anchor;
    def.position = position;
    def.size = size;
    def.color = color;
    Button* b = MakeButton(scene, name, parent, label, def, std::move(onClick));
    // Every button of these screens is made through this function, PriceButton's included, so each
    // one carries the touch disabler.
    b->gameObject()->AddComponent<TovinTools::UIButtonTouchDisabler>();
    return b;
}

// A gold button with its price under the label.
Button* PriceButton(Scene& scene, const std::string& name, GameObject* parent,
                    const std::string& label, Vector2 position, Handle<Text>& priceText,
                    std::function<void()> onClick) {
    Button* b = ScreenButton(scene, name, parent, label, {0.5f, 0.5f}, position, std::move(onClick),
                             Color::FromHex(0xF2C14E), {340, 150});
    // Finds the label by the name MakeButton gives it, the button's name plus " Label". It moves
    // up by 22 to make room for the price, whose centre is 40 below the middle. If no such child
    // is found, the label stays where it was.
    if (GameObject* text = b->gameObject()->FindChild(name + " Label"))
        text->GetComponent<RectTransform>()->SetAnchoredPosition({0, 22});
    Text* price = MakeLabel(scene, name + "Price", b->gameObject(), "", {0.5f, 0.5f}, {0, -40},
                            {320, 60}, 44);
    price->SetColor(Color::FromHex(0x5A3A00));
    // Handed out by reference because the return value is the button. The price starts empty and
    // is filled in later through this handle.
    priceText = price;
    return b;
}

GameObject* BuildScreens(Scene& scene, GameObject& canvas, InventorySceneManager& inventory,
                         InventorySceneMovementController& mover, TutorialManager* tutorial,
                         SceneNames& names) {
    GameObject* root = scene.CreateObject("Phase5Panel", &canvas);
    root->AddComponent<RectTransform>()->Stretch();
    // The callbacks capture these handles and test them on each click, so a click does nothing
    // once the manager or the movement controller is gone.
    Handle<InventorySceneManager> inv = &inventory;
    Handle<InventorySceneMovementController> move = &mover;

    // Browsing: the way out and the arrows.
    GameObject* walls =
        MakeRect(scene, "FigureWallsPanel", root, {0.5f, 0.0f}, {0, 160}, {1080, 320})
            ->gameObject();
    MakeLabel(scene, "FigureWallsHint", walls, Tr("inventory_hint", "Tap a figure to look at it"),
              {0.5f, 1.0f}, {0, -40}, {1000, 70}, 50);
    // Unlike the other buttons, this one asks for the GamePlayManager when clicked and does
    // nothing if there is none. Leaving goes through a phase change, not by hiding the panel here.
    GameObject* exit = ScreenButton(scene, "ExitInventoryButton", walls, Tr("common_back", "Back"),
                                    {0.5f, 0.5f}, {0, -40},
                                    [] {
                                        if (GamePlayManager* g = GamePlayManager::Instance())
                                            g->ChangeGamePhase(GamePhaseNo::Shop);
                                    })
                           ->gameObject();
    GameObject* arrows =
        MakeRect(scene, "ArrowsPanel", root, {0.5f, 0.5f}, {}, {1080, 200})->gameObject();
    // The left arrow passes -1 and the right one 1, so the sign is the direction of travel along
    // the row of walls.
    mover.LeftArrowButton =
        ScreenButton(scene, "LeftArrowButton", arrows, "<", {0.0f, 0.5f}, {90, 0},
                     [move] {
                         if (move) move->MoveToTargetDirection(-1);
                     },
                     Color::FromHex(0xF2C14E), {140, 160});
    mover.RightArrowButton =
        ScreenButton(scene, "RightArrowButton", arrows, ">", {1.0f, 0.5f}, {-90, 0},
                     [move] {
                         if (move) move->MoveToTargetDirection(1);
                     },
                     Color::FromHex(0xF2C14E), {140, 160});
    mover.ArrowsPanel = arrows;
    // Hidden at first; the movement controller holds the panel and can show it.
    arrows->SetActive(false);

    // Close view.
    GameObject* view =
        MakeRect(scene, "FigureInViewPanel", root, {0.5f, 0.0f}, {0, 260}, {1080, 520})
            ->gameObject();
    view->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
    inventory.InViewPowerText =
        MakeLabel(scene, "InViewPowerText", view, "", {0.5f, 1.0f}, {0, -60}, {1000, 90}, 64);
    // The repair group and the power-up group below take the same rectangle in the view, so their
    // buttons would overlap if both were active.
    GameObject* repair =
        MakeRect(scene, "InViewRepairButtonsGroup", view, {0.5f, 0.5f}, {0, 10}, {1080, 200})
            ->gameObject();
    // Both start empty and are filled by the PriceButton calls below, so they can be given to the
    // manager only after those calls.
    Handle<Text> repairPrice, powerUpPrice;
    // The flag tells the manager how the repair is paid for: false for the price on this button,
    // true for the video on the next one. The power-up buttons use the same convention.
    inventory.InViewRepairPurchaseButton =
        PriceButton(scene, "InViewRepairPurchaseButton", repair, Tr("inventory_repair", "Repair"),
                    {-190, 0}, repairPrice, [inv] {
                        if (inv) inv->RepairSelectedFigure(false);
                    });
    inventory.InViewRepairRewardedButton =
        ScreenButton(scene, "InViewRepairRewardedButton", repair,
                     Tr("inventory_repair_video", "Repair (video)"), {0.5f, 0.5f}, {190, 0},
                     [inv] {
                         if (inv) inv->RepairSelectedFigure(true);
                     },
                     Color::FromHex(0x6BCB77), {340, 150});
    // Sits in the middle and is 460 wide, so it spans -230 to 230, while the paid buttons cover
    // -360 to -20 and 20 to 360. It therefore overlaps both, and they have to be hidden while it
    // shows.
    GameObject* free =
        ScreenButton(scene, "RepairForFreeButton", repair,
                     Tr("inventory_repair_free", "Repair for free"), {0.5f, 0.5f}, {0, 0},
                     [inv] {
                         if (inv) inv->RepairForFree();
                     },
                     Color::FromHex(0x6BCB77), {460, 150})
            ->gameObject();
    free->SetActive(false);
    GameObject* powerUp =
        MakeRect(scene, "InViewPowerUpButtonsGroup", view, {0.5f, 0.5f}, {0, 10}, {1080, 200})
            ->gameObject();
    inventory.InViewPowerUpPurchaseButton =
        PriceButton(scene, "InViewPowerUpPurchaseButton", powerUp,
                    Tr("inventory_power_up", "Power up"), {-190, 0}, powerUpPrice, [inv] {
                        if (inv) inv->PowerUpSelectedFigure(false);
                    });
    inventory.InViewPowerUpRewardButton =
        ScreenButton(scene, "InViewPowerUpRewardButton", powerUp,
                     Tr("inventory_power_up_video", "Power up (video)"), {0.5f, 0.5f}, {190, 0},
                     [inv] {
                         if (inv) inv->PowerUpSelectedFigure(true);
                     },
                     Color::FromHex(0x6BCB77), {340, 150});
    // Placed over the two power-up buttons in the same way, so it too needs them out of the way
    // while it is active.
    GameObject* freePowerUp =
        ScreenButton(scene, "FreePowerUpButton", powerUp,
                     Tr("inventory_power_up_free", "Free power up"), {0.5f, 0.5f}, {0, 0},
                     [inv] {
                         if (inv) inv->FreePowerUp();
                     },
                     Color::FromHex(0x6BCB77), {460, 150})
            ->gameObject();
    freePowerUp->SetActive(false);  // the power-up tutorial shows it
    GameObject* exitView = ScreenButton(scene, "ExitFigureViewButton", view,
                                        Tr("common_back", "Back"), {0.5f, 0.0f}, {0, 90},
                                        [inv] {
                                            if (inv) inv->ExitFromFigureView();
                                        })
                               ->gameObject();
    // The inventory opens on browsing: the walls panel stays active, while this close view waits
    // until a figure is chosen.
    view->SetActive(false);
    inventory.RepairPriceText = repairPrice;
    inventory.PowerUpPriceText = powerUpPrice;
    inventory.InViewRepairButtonsGroup = repair;
    inventory.InViewPowerUpButtonsGroup = powerUp;
    inventory.FigureInViewPanel = view;
    inventory.FigureWallsPanel = walls;
    inventory.RepairForFreeButtonObject = free;

    // The tutorial manager may be null. Then only these references are left out, and the names
    // below are still registered.
    if (tutorial) {
        tutorial->ExitFigureViewInventoryButtonObject = exitView;
        tutorial->ExitInventoryButtonObject = exit;
        tutorial->RepairForFreeButtonObject = free;
        // Reads the two repair buttons back from the manager, so it must come after they are
        // assigned above. The tutorial gets them as a pair, since the free repair button covers
        // both.
        tutorial->PaidRepairButtonObjects = {inventory.InViewRepairPurchaseButton->gameObject(),
                                             inventory.InViewRepairRewardedButton->gameObject()};
    }
    names["ExitInventoryButton"] = exit;
    names["ExitFigureViewButton"] = exitView;
    // No manager or tutorial field is given this button, unlike the free repair one, so other
    // content reaches it by this name.
    names["FreePowerUpButton"] = freePowerUp;
    names["RepairForFreeButton"] = free;
    names["Phase5Panel"] = root;
    return root;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------------------------

std::optional<InventoryShelvesDescription> LoadInventoryShelves(GameContent& content) {
    // When the result is empty, LoadContentFile has already recorded the fault, so the caller need
    // only test for a value.
    return LoadContentFile(
        content, kInventoryShelvesFile, "inventory shelves",
        [](const std::string& text, const std::string& path, std::string& error) {
            return ParseInventoryShelves(text, path, error);
        });
}

InventoryObjects BuildInventoryScene(Scene& scene, GameObject& canvas,
                                     InventorySceneManager& inventory, TutorialManager* tutorial,
                                     const InventoryShelvesDescription& shelves,
                                     SceneNames& names) {
    InventoryObjects objects;
    objects.world = BuildShelves(scene, inventory, shelves);
    names["InventoryWalls"] = objects.world;
    // Added to the manager's own object, not to the returned roots, so removing those roots leaves
    // it in place. BuildScreens takes it by reference and therefore comes after.
    auto* mover = inventory.gameObject()->AddComponent<InventorySceneMovementController>();
    inventory.InventorySceneMovementController = mover;
    objects.screens = BuildScreens(scene, canvas, inventory, *mover, tutorial, names);
    // Asked at the time of the repair: the shop's holders are built and priced by then.
    inventory.PackagePriceOf = [](const std::string& kind) -> std::optional<int> {
        // Gives the price of the first holder that can yield this figure kind: if the first holder
        // offers A and B and the second B and C, a repair of B uses the first one's price. The
        // answer is empty when the controller, the shop or a matching holder is missing.
        GamePlayManager* g = GamePlayManager::Instance();
        FigurePackageShoppingManager* shop = g ? g->FigurePackageShoppingManager.Get() : nullptr;
        if (!shop) return std::nullopt;
        for (const auto& holder : shop->CardHolders) {
            // Empty holder entries and null figures are passed over, so a gap in the lists does
            // not end the search.
            if (!holder) continue;
            for (const FigureSO* so : holder->PossibleFigureSOs)
                if (so && so->ID == kind) return holder->Price();
        }
        return std::nullopt;
    };
    return objects;
}

}  // namespace ff::app
