/*
 * Builds the crafting part of the game scene in code: the shop shelf, the package, the workbench,
 * the turntable with its paint pots, the panels and the test video. BuildCraftingContent makes two
 * roots, one for scene objects and one for panels, and hands them in a Builder to one function per
 * stage, which creates objects and stores them in the fields of that stage's manager. The name
 * table ties this to the phase table: anchors and props are looked up in it, so they must be there
 * beforehand, and new panels and objects are entered in it. A missing anchor or unknown figure
 * kind is recorded as a fault and building goes on. Button callbacks run much later, so they hold
 * handles or ask for the instance when pressed.
 */
#include "App/Scene/CraftingContent.h"

// Sections: loading / the package / the shop / opening and merging / painting / posing /
// the test video / the recipe.

#include "App/Scene/FigureBuilder.h"
#include "App/Scene/Widgets.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePaintingZoomManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Animation/Animation.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"

namespace ff::app {
namespace {

// Measured from centre to centre: trays are 1.3 wide, so neighbours stand 0.9 apart.
constexpr float kHolderSpacing = 2.2f;
constexpr Color kHintPlateColor{0.1f, 0.12f, 0.18f, 0.85f};
constexpr Color kClear{0, 0, 0, 0};  // a panel that only holds hints and buttons
// Local height of each holder on the shelf root. BuildShop puts that root at y 0 when the shelf
// prop exists, so this is then the world height too.
constexpr float kShelfTop = 1.2f;
const Vector3 kFirstPackage{0, 0.85f, -0.3f};
// The depth step must stay above the package depth of 0.16, or neighbouring packages would cut
// into each other; 0.22 leaves a gap of 0.06.
const Vector3 kPackageStep{0, 0.02f, 0.22f};
// Serves as both the scale of the body and the size of the collider in PackagePrefab, so the area
// that can be hit follows the visible box.
const Vector3 kPackageSize{1.0f, 1.4f, 0.16f};
constexpr float kOpenEventTime = 0.55f;  // share of the opening clip at which it is open

// The mesh is made on the first call and then shared by every box; size and colour come from the
// object's scale and its own material, so the mesh itself must not be altered for one object.
std::shared_ptr<Mesh> Box() {
    static const auto mesh = Mesh::CreateBox();
    return mesh;
}
std::shared_ptr<Mesh> Ball() {
    // Radius 0.5 gives a diameter of 1, so an object's scale reads directly as its size.
    static const auto mesh = Mesh::CreateSphere(0.5f);
    return mesh;
}
std::shared_ptr<Mesh> Disc() {
    // Scale reads as diameter, thickness, diameter: {1.9, 0.04, 1.9} is a flat plate 1.9 across.
    static const auto mesh = Mesh::CreateCylinder(0.5f, 1.0f);
    return mesh;
}

// Every call creates a new material, although meshes are shared. Recolouring one shape's material
// therefore leaves the others alone, which the fill of the paint drop depends on.
GameObject* Shape(GameObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                  Vector3 position, Vector3 scale, Color color, bool lit = true) {
    GameObject* object = GameObject::Create(name, parent);
    object->transform().SetLocalPosition(position);
    object->transform().SetLocalScale(scale);
    object->AddComponent<MeshRenderer>(std::move(mesh), lit ? Material::CreateLit(color, name)
                                                            : Material::CreateUnlit(color, name));
    return object;
}

// Size and lifetime are fixed here; a caller that needs other values replaces the whole settings
// afterwards, as SplashEffect does.
GameObject* Burst(GameObject* parent, const std::string& name, Color color, int count,
                  float speed) {
    GameObject* object = GameObject::Create(name, parent);
    auto* burst = object->AddComponent<ParticleBurst>(ParticleBurstSettings{
        .count = count, .startSpeed = speed, .startSize = 0.1f, .lifetime = 0.9f});
    burst->SetStartColor(color);
    return object;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The package: a card box whose top strip tears off as the opening clip plays.
// ---------------------------------------------------------------------------------------------

std::shared_ptr<const AnimatorController> PackageController() {
    // Built once and shared as const by all packages, so what differs between packages must live
    // in their Animator and not here. The tracks find their targets by the names "Lid" and "Body";
    // renaming those children in PackagePrefab would leave the clip with nothing to move.
    static const auto controller = [] {
        auto open = std::make_shared<AnimationClip>("Open");
        // The first key repeats the lid's position in PackagePrefab, so the lid does not jump when
        // the clip takes over. Change both together.
        open->AddPositionKey("Lid", 0.0f, {0, 0.62f, 0})
            .AddPositionKey("Lid", 0.5f, {0.15f, 0.75f, -0.05f})
            .AddPositionKey("Lid", 1.0f, {0.9f, 1.6f, -0.3f});
        open->AddEulerKey("Lid", 0.0f, {0, 0, 0})
            .AddEulerKey("Lid", 0.5f, {0, 0, -25})
            .AddEulerKey("Lid", 1.0f, {-40, 0, -120});
        open->AddScaleKey("Body", 0.0f, {1, 1, 1})
            .AddScaleKey("Body", 0.5f, {1.04f, 0.97f, 1.04f})
            .AddScaleKey("Body", 1.0f, {1, 1, 1});
        // The event falls just after the middle keys at 0.5, when the lid has tilted and is
        // starting to fly off. The handler is named by a string, so renaming it elsewhere gives no
        // compile error here.
        open->AddEvent(kOpenEventTime, "SetIsOpenedStatusTrue");
        auto c = std::make_shared<AnimatorController>("Package");
        // The speed starts at 0, which keeps the opening clip from running by itself; it advances
        // only once the parameter is raised.
        c->AddFloat("SpeedMultiplier", 0.0f);
        c->AddState("Open", open).SpeedParameter("SpeedMultiplier");
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

PrefabRef PackagePrefab(const CardHolderDescription& h) {
    // The description is captured by value because the prefab is kept by the holder and may be
    // instantiated long after the caller's description is gone.
    return std::make_shared<Prefab>("Package " + h.name, [h](GameObject& root) {
        GameObject* body = Shape(&root, "Body", Box(), {}, kPackageSize, h.color);
        (void)body;
        Shape(&root, "Lid", Box(), {0, 0.62f, 0}, {1.02f, 0.16f, 0.18f}, h.color * 0.8f);
        // The body reaches 0.08 forward of its centre; a picture 0.02 thick centred at -0.09 lies
        // directly on that front face. It is unlit, so the artwork keeps its colours whatever the
        // light.
        GameObject* picture = Shape(&root, "Picture", Box(), {0, -0.05f, -0.09f},
                                    {0.72f, 0.95f, 0.02f}, Color::White(), false);
        picture->SetActive(true);
        GameObject* left = Shape(&root, "OpenLeft", Box(), {-0.45f, 0.55f, -0.1f},
                                 {0.12f, 0.2f, 0.05f}, Color::White());
        GameObject* right = Shape(&root, "OpenRight", Box(), {0.45f, 0.55f, -0.1f},
                                  {0.12f, 0.2f, 0.05f}, Color::White());
        GameObject* leftBurst = Burst(&root, "LeftParticles", Color::FromHex(0xffe082), 30, 2.5f);
        leftBurst->transform().SetLocalPosition({-0.5f, 0.6f, -0.1f});
        GameObject* rightBurst = Burst(&root, "RightParticles", Color::FromHex(0xffe082), 30, 2.5f);
        rightBurst->transform().SetLocalPosition({0.5f, 0.6f, -0.1f});
        GameObject* glow = Shape(&root, "Glow", Ball(), {0, 0, 0.4f}, {2.4f, 2.4f, 0.2f},
                                 Color(1, 0.9f, 0.5f, 0.35f), false);
        // The arrows, bursts and glow start hidden and are reached later through the package's
        // fields; only the body, lid and picture show at first.
        for (GameObject* o : {left, right, leftBurst, rightBurst, glow}) o->SetActive(false);
        root.AddComponent<BoxCollider>(BoxColliderDef{.size = kPackageSize});
        auto* animator = root.AddComponent<Animator>();
        animator->SetController(PackageController());
        // A rewarded-only holder gets price 0 whatever price its description carries: 300 with
        // rewardedOnly set becomes 0. Code reading Price must therefore look at IsOnlyRewarded as
        // well, or such a package seems free.
        auto* package = root.AddComponent<FigurePackage>();
        package->Animator = animator;
        package->PreviewSpriteRenderer = picture;
        package->OpenLeftObject = left;
        package->OpenRightObject = right;
        package->LeftParticleGroup = leftBurst;
        package->RightParticleGroup = rightBurst;
        package->BackgroundGlowParticleObject = glow;
        package->Price = h.rewardedOnly ? 0 : h.price;
        package->IsOnlyRewarded = h.rewardedOnly;
    });
}

// ---------------------------------------------------------------------------------------------
// The shop
// ---------------------------------------------------------------------------------------------

struct Builder {
    // The builder only borrows what it refers to and lives on the stack of BuildCraftingContent,
    // so no button callback may capture it.
    Scene& scene;
    GameObject* canvas;  // the crafting panels' root on the screen canvas
    GameObject* world;   // the crafting objects' root in the scene
    // Read by Anchor and written by Panel and the stage functions; an entry made under an existing
    // name replaces the older one.
    SceneNames& names;
    GameContent& content;
    GamePlayManager& game;

    // Gives null when the scene has no such object or it carries no camera; callers store the
    // result unchecked.
    Camera* MainCamera() {
        GameObject* object = scene.Find("Main Camera");
        return object ? object->GetComponent<Camera>() : nullptr;
    }
    // Returns null after recording the fault, so one run can report several missing anchors.
    // Callers that use the object at once must test it first.
    GameObject* Anchor(const std::string& name) {
        auto it = names.find(name);
        if (it != names.end()) return it->second;
        AddFault(content, std::string(kCraftingFile) + ": the phase table has no anchor \"" + name +
                              "\"; add it to \"anchors\" in game/phases.json");
        return nullptr;
    }
    GameObject* Panel(const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                      Color color = Color(0.1f, 0.12f, 0.18f, 0.85f)) {
        GameObject* panel = MakeRect(scene, name, canvas, anchor, position, size)->gameObject();
        // With alpha 0 no Image is added at all, so the panel is a bare rectangle that only groups
        // its children.
        if (color.a > 0) panel->AddComponent<Image>()->SetColor(color);
        names[name] = panel;
        return panel;
    }
    // A screen button whose press does not also touch the scene behind it.
    Button* GatedButton(const std::string& name, GameObject* parent, const std::string& label,
                        ButtonDef def, std::function<void()> onClick) {
        // The click handler may be empty: the zoom buttons pass none and add their listener once
        // the component it needs exists.
        Button* button = MakeButton(scene, name, parent, label, def, std::move(onClick));
        button->gameObject()->AddComponent<TovinTools::UIButtonTouchDisabler>();
        return button;
    }
    // A line of guidance on a plate of its own, so that hiding the line hides its plate: a
    // plate left behind would cover the stage with nothing on it.
    GameObject* Hint(const std::string& name, GameObject* parent, const std::string& text) {
        constexpr float kMargin = 40;  // on each side of the words
        // The plate starts at full width and shrinks only after the label exists, because its
        // width comes from the measured text. Text 500 wide gives a plate of 580; text 950 wide
        // would need 1030 and is held at 1000.
        RectTransform* plate = MakeRect(scene, name, parent, {0.5f, 0.5f}, {}, {1000, 100});
        Text* label = MakeLabel(scene, name + " Text", plate->gameObject(), text, {0.5f, 0.5f}, {},
                                {1000 - 2 * kMargin, 100}, 50);
        plate->SetSizeDelta({std::min(1000.0f, label->PreferredWidth() + 2 * kMargin), 100});
        plate->gameObject()->AddComponent<Image>()->SetColor(kHintPlateColor);
        return plate->gameObject();
    }
};

// Fields not set here keep the defaults of ButtonDef, so a caller can take the result and adjust
// more, as the fight button does with label colour and font size.
ButtonDef At(Vector2 anchor, Vector2 position, Vector2 size = {300, 130},
             Color color = Color::FromHex(0xF2C14E)) {
    ButtonDef def;
    def.anchor = anchor;
    def.position = position;
    def.size = size;
    def.color = color;
    return def;
}

// The pointer is borrowed from the kind set, which stays the owner. An unknown id gives null,
// which BuildHolder turns into a fault.
const FigureSO* KindNamed(const FigureKindSet& kinds, const std::string& id) {
    for (const auto& kind : kinds.kinds)
        if (kind->ID == id) return kind.get();
    return nullptr;
}

// Builds one stand with its hit box, price label and hidden effects, then fills a CardHolder with
// them. The index serves only to name the entry in fault messages.
CardHolder* BuildHolder(Builder& b, GameObject* shelf, const CardHolderDescription& h, float x,
                        const FigureKindSet& kinds, size_t index) {
    GameObject* object = GameObject::Create("CardHolder " + h.name, shelf);
    object->transform().SetLocalPosition({x, kShelfTop, 0});
    Shape(object, "Tray", Box(), {0, 0.08f, 0.05f}, {1.3f, 0.16f, 1.2f}, h.color * 0.7f);
    Shape(object, "Back", Box(), {0, 0.8f, 0.62f}, {1.3f, 1.6f, 0.08f}, h.color * 0.55f);
    // Centred at 0.95 with height 1.9, the box runs from the holder's base up to 1.9, so one
    // collider on the root takes taps for tray, back and packages alike.
    object->AddComponent<BoxCollider>(
        BoxColliderDef{.size = {1.4f, 1.9f, 1.3f}, .center = {0, 0.95f, 0.05f}});
    GameObject* first = GameObject::Create("FirstPackagePos", object);
    first->transform().SetLocalPosition(kFirstPackage);
    GameObject* labels = GameObject::Create("Canvas", object);
    labels->transform().SetLocalPosition({0, 2.2f, -0.3f});
    auto* price = labels->AddComponent<TextMesh>();
    price->SetCharacterSize(0.42f);
    price->SetDrawOnTop(true);
    GameObject* selected = Shape(object, "SelectedEffect", Disc(), {0, 0.02f, 0.05f},
                                 {1.9f, 0.04f, 1.9f}, Color(1, 0.9f, 0.3f, 0.8f), false);
    selected->SetActive(false);
    GameObject* vip = nullptr;
    // Five jewels run from x -0.5 to 0.5 in steps of 0.25, alternating between heights 1.75 and
    // 1.87. An ordinary holder keeps a null group, so users of VIPEffectGroup must expect that.
    if (h.vip) {
        vip = GameObject::Create("VIPEffect", object);
        for (int i = 0; i < 5; ++i)
            Shape(vip, "Jewel", Ball(), {-0.5f + 0.25f * i, 1.75f + (i % 2) * 0.12f, 0.62f},
                  {0.16f, 0.16f, 0.16f}, Color::FromHex(0xffd54f));
    }
    auto* holder = object->AddComponent<CardHolder>();
    holder->FigurePackageTemplate = PackagePrefab(h);
    holder->OffsetBetweenPackages = kPackageStep;
    holder->PackageCount = h.packageCount;
    holder->FirstPackagePos = first;
    holder->Canvas = labels;
    holder->PriceText = price;
    holder->SelectedEffectGroup = selected;
    holder->VIPEffectGroup = vip;
    const std::string where =
        std::string(kCraftingFile) + ": holders[" + std::to_string(index) + "].kinds";
    // An unknown id is reported with its place, such as holders[1].kinds, and skipped; the valid
    // ids beside it still count.
    for (const std::string& id : h.kinds) {
        if (const FigureSO* kind = KindNamed(kinds, id))
            holder->PossibleFigureSOs.push_back(kind);
        else
            AddFault(b.content, where + ": \"" + id + "\" is not a shipped figure kind");
    }
    // No kinds listed means all shipped kinds. The test looks at the description and not at the
    // collected list, so a holder whose ids were all wrong stays empty instead of silently
    // offering everything.
    if (h.kinds.empty())
        for (const auto& kind : kinds.kinds) holder->PossibleFigureSOs.push_back(kind.get());
    return holder;
}

// Sets up the shelf and its holders, the bottom bar and the three panels that take turns, then
// gives them to the shop manager. Only the holder selecting panel starts visible.
void BuildShop(Builder& b, const CraftingDescription& crafting, const FigureKindSet& kinds,
               FigurePackageShoppingManager& shop) {
    GameObject* shelf = b.scene.CreateObject("ShopHolders", b.world);
    b.names["ShopHolders"] = shelf;
    // The holders stand on the shelf prop, centred on it.
    if (auto it = b.names.find("ShopShelf"); it != b.names.end()) {
        // Only x and z follow the prop; height is left to kShelfTop. Without the prop no fault is
        // raised and the shelf root stays where it was created.
        const Vector3 at = it->second->transform().position();
        shelf->transform().SetPosition({at.x, 0, at.z - 0.2f});
    }
    const float n = static_cast<float>(crafting.holders.size());
    // The row is centred on the shelf: three holders land at -2.2, 0 and 2.2, two at -1.1 and 1.1.
    // The index is made a float before the subtraction, since an unsigned index would wrap below
    // zero for the left half.
    for (size_t i = 0; i < crafting.holders.size(); ++i)
        shop.CardHolders.push_back(
            BuildHolder(b, shelf, crafting.holders[i],
                        (static_cast<float>(i) - 0.5f * (n - 1)) * kHolderSpacing, kinds, i));
    shop.Cam = b.MainCamera();
    shop.PackageSelectingCamPos = b.Anchor("PackageSelectingCamera");

    // The shop's way on, along the bottom: into the fight, and to the collection. The phase
    // table shows it as Phase0Panel; the three panels below take turns above it.
    GameObject* bar = b.Panel("Phase0Panel", {0.5f, 0.0f}, {0, 260}, {1040, 420},
                              Color(0.1f, 0.12f, 0.18f, 0.0f));
    ButtonDef fightLook = At({0.5f, 0.5f}, {-170, -50}, {320, 150}, Color::FromHex(0xE4572E));
    fightLook.labelColor = Color::White();
    fightLook.fontSize = 64;
    // The game manager is looked up at the moment of the press, so the callback keeps no pointer
    // to it and does nothing when there is none.
    GameObject* fight =
        b.GatedButton("FightButton", bar, Tr("shop_fight", "Fight!"), fightLook, [] {
             if (GamePlayManager* g = GamePlayManager::Instance())
                 g->GoToFightScene(GamePhaseNo::Fight);
         })->gameObject();
    GameObject* collection =
        b.GatedButton("InventoryButton", bar, Tr("shop_inventory", "Inventory"),
                      At({0.5f, 0.5f}, {170, -50}, {320, 150}, Color::FromHex(0x7ec8e3)),
                      [] {
                          if (GamePlayManager* g = GamePlayManager::Instance())
                              g->GoToInventoryScene(GamePhaseNo::Inventory);
                      })
            ->gameObject();
    shop.FightButton = fight;
    shop.InventoryButton = collection;
    if (GameObject* managers = b.scene.Find("Managers"))
        if (auto* tutorial = managers->GetComponent<TutorialManager>())
            tutorial->FightButtonObject = fight;  // the repair tutorial hides it
    GameObject* choose =
        b.Panel("CardHolderSelectingPanel", {0.5f, 1.0f}, {0, -330}, {900, 130}, kClear);
    b.Hint("CardHolderSelectingHint", choose, Tr("shop_pick_holder", "Tap a card holder"));
    GameObject* chosen = b.Panel("CardHolderSelectedPanel", {0.5f, 0.0f}, {0, 560}, {1000, 230});
    Text* price = MakeLabel(b.scene, "SelectedCardHolderPriceText", chosen, "", {0.5f, 1.0f},
                            {0, -45}, {900, 80}, 56);
    // The buttons outlive this function, so they carry a handle and test it on each press; a press
    // with no manager left is ignored.
    Handle<FigurePackageShoppingManager> handle = &shop;
    // This button and the next call the same method; the flag alone tells paying with currency
    // (false) from watching a video (true).
    Button* gold = b.GatedButton("BuyWithGoldButton", chosen, Tr("shop_buy", "Buy"),
                                 At({0.5f, 0.0f}, {-220, 75}), [handle] {
                                     if (handle) handle->BuyPackageFromSelectedCardHolder(false);
                                 });
    Button* video =
        b.GatedButton("BuyWithVideoButton", chosen, Tr("shop_watch_video", "Watch video"),
                      At({0.5f, 0.0f}, {220, 75}, {380, 130}, Color::FromHex(0x7ec8e3)), [handle] {
                          if (handle) handle->BuyPackageFromSelectedCardHolder(true);
                      });
    // Hidden only after its buttons have been created and wired; the shop manager gets the
    // reference below and can show it from there.
    chosen->SetActive(false);
    GameObject* flip = b.Panel("PackageSelectingPanel", {0.5f, 0.0f}, {0, 360}, {1000, 420},
                               Color(0.1f, 0.12f, 0.18f, 0.0f));
    GameObject* picture =
        MakeRect(b.scene, "PackagePicture", flip, {0.5f, 1.0f}, {-330, -150}, {210, 280})
            ->gameObject();
    auto* image = picture->AddComponent<Image>();
    b.Hint("PackageSelectingHint", flip, Tr("shop_flip_hint", "Swipe to flip through"))
        ->GetComponent<RectTransform>()
        ->SetAnchoredPosition({110, 150});  // over the take button's arrow, clear of the picture
    b.GatedButton("PickPackageButton", flip, Tr("shop_take", "Take it"),
                  At({0.5f, 0.0f}, {110, 80}, {360, 130}), [handle] {
                      if (handle) handle->SelectFigurePackage();
                  });
    flip->SetActive(false);
    shop.CardHolderSelectingPanel = choose;
    shop.CardHolderSelectedPanel = chosen;
    shop.SelectedCardHolderPriceText = price;
    shop.BuyCardWithCurrencyButton = gold;
    shop.BuyCardWithRewardedButton = video;
    shop.PackageSelectingPanel = flip;
    shop.PackagePicture = image;
}

// ---------------------------------------------------------------------------------------------
// Opening and merging
// ---------------------------------------------------------------------------------------------

PrefabRef MergeEffect() {
    // Used for merging and again as the goal effect in posing. Each call returns a separate
    // prefab, so changing one stage's copy would not alter the other's.
    return std::make_shared<Prefab>("MergeEffect", [](GameObject& root) {
        auto* burst = root.AddComponent<ParticleBurst>(ParticleBurstSettings{
            .count = 28, .startSpeed = 2.2f, .startSize = 0.09f, .lifetime = 0.7f});
        burst->SetStartColor(Color::FromHex(0xfff59d));
    });
}

// Wires two stages in one go because they share Phase1Panel, where each has its own hint.
void BuildOpeningAndMerging(Builder& b, FigurePackageOpeningGameplayManager& opening,
                            FigurePartsMergingGameplayManager& merging) {
    opening.PackageOpeningPos = b.Anchor("PackageOpeningPos");
    // The scale is set on the anchor object itself, so anything else that uses this anchor sees
    // 1.3 as well.
    if (GameObject* at = opening.PackageOpeningPos.Get())
        at->transform().SetLocalScale({1.3f, 1.3f, 1.3f});
    opening.PakcageDroppingPos = b.Anchor("PackageDroppingPos");
    opening.CameraDroppingPos = b.Anchor("MergingCamera");
    opening.Camera = b.MainCamera();
    GameObject* panel = b.Panel("Phase1Panel", {0.5f, 1.0f}, {0, -330}, {1000, 130}, kClear);
    GameObject* swipe =
        b.Hint("OpeningHint", panel, Tr("opening_hint", "Swipe sideways to tear it open"));
    opening.UIPanel = swipe;
    // Both hints sit at the centre of the same panel and would cover each other, so both start
    // hidden and each manager holds only its own.
    swipe->SetActive(false);
    GameObject* info =
        b.Hint("MergingInfoText", panel, Tr("merging_hint", "Drag the parts onto the stand"));
    info->SetActive(false);
    GameObject* backdrop = b.scene.CreateObject("PackageOpeningBackground", b.world);
    // Without the anchor the backdrop stays at its created position; Anchor has already recorded
    // the fault.
    if (GameObject* at = opening.PackageOpeningPos.Get())
        backdrop->transform().SetPosition(at->transform().position() + Vector3{0, 0, 3.5f});
    // The disc's axis points up, so a quarter turn about x stands it upright with its flat face
    // along z, behind the package.
    Shape(backdrop, "Backdrop", Disc(), {}, {7, 0.1f, 7}, Color::FromHex(0x3a2f5b), false)
        ->transform()
        .SetLocalEulerAngles({90, 0, 0});
    opening.PackageOpeningBackground = backdrop;
    b.names["PackageOpeningBackground"] = backdrop;

    merging.MergingFigureSpawnPos = b.Anchor("MergingFigureSpawnPos");
    merging.PreviewSpawnPos = b.Anchor("PreviewSpawnPos");
    // Both fields name the same hint, so hiding it through one hides it for the other too.
    merging.UIPanel = info;
    merging.InfoText = info;
    merging.MergeParticleTemplate = MergeEffect();
    // Parts lie on the workbench; the drag surface floats above it while a part is dragged.
    auto bench = b.names.find("Workbench");
    if (bench != b.names.end()) {
        // The size is in the bench's local space, so its scale stretches the collider to the
        // visible prop.
        bench->second->AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 1, 1}});
        GameObject* area = b.scene.CreateObject("DragAreaGroup", b.world);
        GameObject* surface = GameObject::Create("DragSurface", area);
        surface->SetTag("DragArea");
        // Half the scale in y lifts the point from the bench's centre to its top. A bench at y 1
        // with scale 0.8 has its top at 1.4, and the drag surface then lies at 2.1.
        const Vector3 top = bench->second->transform().position() +
                            Vector3{0, bench->second->transform().localScale().y * 0.5f, 0};
        surface->transform().SetPosition(top + Vector3{0, 0.7f, 0});
        surface->AddComponent<BoxCollider>(BoxColliderDef{.size = {16, 0.02f, 14}});
        // The surface spreads 16 by 14 over the bench and the parts on it, so it starts switched
        // off. It is the group that is switched, while the tag sits on the child.
        area->SetActive(false);
        merging.DragAreaGroup = area;
    } else {
        // The drag area stays unset in this case and the rest of the scene is still built.
        AddFault(b.content, std::string(kCraftingFile) +
                                ": the phase table has no prop \"Workbench\" for the loose parts");
    }
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------

PrefabRef SplashEffect() {
    return std::make_shared<Prefab>("PaintSplash", [](GameObject& root) {
        auto* splash = root.AddComponent<PaintSplashParticle>();
        GameObject* main = Burst(&root, "Drops", Color::White(), 36, 2.6f);
        // Replaces the settings from Burst as a whole, chiefly to turn off playing on enable: the
        // drops then wait until they are started through the splash's particle list.
        main->GetComponent<ParticleBurst>()->SetSettings({.count = 36,
                                                          .startSpeed = 2.6f,
                                                          .startSize = 0.08f,
                                                          .lifetime = 0.6f,
                                                          .playOnEnable = false});
        splash->Particles.emplace_back(main->GetComponent<ParticleBurst>());
        GameObject* extra = Burst(&root, "Mist", Color(1, 1, 1, 0.6f), 14, 0.8f);
        splash->ExtraParticleObject = extra;
    });
}

// Places the turntable and pots around the painting anchor, prepares the hidden paint drop, and
// wires the controls, zoom buttons and turn strip to the painting manager.
void BuildPainting(Builder& b, const CraftingDescription& crafting,
                   DropPaintingGameplayManager& painting) {
    GameObject* at = b.Anchor("PaintingFigurePos");
    GameObject* turntable = b.scene.CreateObject("Turntable", b.world);
    // The turntable copies the anchor's pose instead of being its child, so turning the figure
    // group leaves the anchor itself as it was.
    if (at)
        turntable->transform().SetPositionAndRotation(at->transform().position(),
                                                      at->transform().rotation());
    b.names["Turntable"] = turntable;
    Shape(turntable, "TurntableTop", Disc(), {0, -0.06f, 0}, {2.2f, 0.12f, 2.2f},
          Color::FromHex(0x5c6bc0));
    painting.FigureRotationGroup = turntable;
    painting.FigureFirstPos = at;

    GameObject* pots = b.scene.CreateObject("PaintPots", b.world);
    b.names["PaintPots"] = pots;
    if (at) pots->transform().SetPosition(at->transform().position() + Vector3{0, 0.75f, -2.3f});
    const float n = static_cast<float>(crafting.pots.size());
    // Up to seven pots keep the full 0.62; from eight on the gap shrinks so that the row stays
    // within 4.4: ten pots stand 0.44 apart. The lower bound of 1 avoids dividing by zero when no
    // pots are described.
    const float spacing = std::min(0.62f, 4.4f / std::max(n, 1.0f));
    for (size_t i = 0; i < crafting.pots.size(); ++i) {
        const Color c = crafting.pots[i];
        GameObject* pot = Shape(pots, "Pot " + std::to_string(i), Disc(),
                                {(static_cast<float>(i) - 0.5f * (n - 1)) * spacing, 0, 0},
                                {0.46f, 0.34f, 0.46f}, Color::FromHex(0xeceff1));
        // Values are relative to the pot's scale: 0.52 of 0.34 is about 0.177, just above the rim
        // at 0.17, so the paint shows as a disc on top, and 0.86 leaves a pale border.
        Shape(pot, "Paint", Disc(), {0, 0.52f, 0}, {0.86f, 0.08f, 0.86f}, c);
        // A radius of 0.6 against the mesh's 0.5 makes the pot a little easier to hit than it
        // looks.
        pot->AddComponent<CapsuleCollider>(CapsuleColliderDef{.radius = 0.6f, .height = 1.6f});
        auto* palette = pot->AddComponent<ColorDropPalette>();
        palette->Color = c;
        painting.ColorDropPalettes.emplace_back(palette);
    }

    GameObject* drop = b.scene.CreateObject("ColorDrop", b.world);
    // The rubber is slightly larger than the fill and translucent, so the colour inside stays
    // visible through it.
    GameObject* skin =
        Shape(drop, "DropRubber", Ball(), {}, {0.16f, 0.19f, 0.16f}, Color(1, 1, 1, 0.45f), false);
    GameObject* fill = Shape(drop, "ColorFill", Ball(), {}, {0.13f, 0.155f, 0.13f}, Color::White());
    auto* colorDrop = drop->AddComponent<ColorDrop>();
    // This is the very material the fill is drawn with, so recolouring it changes the drop at
    // once. It must not be shared with another shape.
    colorDrop->FillColorMaterial = fill->GetComponent<MeshRenderer>()->sharedMaterial();
    colorDrop->ColorFillMesh = fill;
    colorDrop->DropRubber = skin;
    drop->SetActive(false);
    painting.ColorDrop = colorDrop;
    painting.PaintSplashParticleTemplate = SplashEffect();

    GameObject* panel = b.Panel("Phase2Panel", {0.5f, 0.0f}, {0, 110}, {1040, 170},
                                Color(0.1f, 0.12f, 0.18f, 0.0f));
    // The controls get a group of their own, stretched over the panel, so they can be switched
    // through UIGroup while the turn strip is switched separately through CamGroup.
    GameObject* controls = GameObject::Create("PaintingControls", panel);
    controls->AddComponent<RectTransform>()->Stretch();
    Handle<DropPaintingGameplayManager> handle = &painting;
    b.GatedButton("DoneButton", controls, Tr("painting_done", "Done"),
                  At({1.0f, 0.5f}, {-170, 0}, {300, 140}, Color::FromHex(0x81c784)), [handle] {
                      if (handle) handle->CompletePainting();
                  });
    GameObject* zoomObject = b.scene.CreateObject("FigurePaintingZoomManager", b.world);
    auto* zoom = zoomObject->AddComponent<FigurePaintingZoomManager>();
    zoom->Cam = b.MainCamera();
    zoom->Painting = &painting;
    // The two lists go by the same index: pose 0 with plane 3.0, pose 1 with 1.8. Adding a pose
    // means adding a plane value and checking the button indices below.
    zoom->CamPoses = {b.Anchor("PaintingCamera"), b.Anchor("PaintingZoomCamera")};
    zoom->CameraZPlaneValues = {3.0f, 1.8f};
    Handle<FigurePaintingZoomManager> z = zoom;
    // Object names are built from these fixed words, such as ZoomAllButton, while the visible
    // words are translated; code that finds a button by name then works in any language.
    const char* labels[] = {"All", "Close", "Head"};  // the buttons' names
    const std::string words[] = {Tr("painting_zoom_all", "All"), Tr("painting_zoom_close", "Close"),
                                 Tr("painting_zoom_head", "Head")};
    for (int i = 0; i < 3; ++i) {
        // Buttons step by 230 at a width of 210, which leaves 20 between them. The handler is
        // empty because it needs the FigurePartButton that is added next.
        Button* button = b.GatedButton(
            std::string("Zoom") + labels[i] + "Button", controls, words[i],
            At({0.0f, 0.5f}, {140.0f + 230.0f * i, 0}, {210, 120}, Color::FromHex(0xb0bec5)), {});
        auto* part = button->gameObject()->AddComponent<FigurePartButton>();
        part->BackgroundImage = button->gameObject()->GetComponent<Image>();
        part->BorderImage = part->BackgroundImage;
        part->DefaultColor = Color::FromHex(0xb0bec5);
        part->SelectedColor = Color::FromHex(0xfff176);
        // There are only two poses, so the third button takes index 0 to stay in range; it reaches
        // the head through ZoomInToHead instead.
        part->CamPosIndex = i < 2 ? i : 0;
        part->Zoom = zoom;
        Handle<FigurePartButton> self = part;
        const bool head = i == 2;
        // The two ordinary buttons only select themselves. The head button selects itself with
        // true and then asks the zoom manager for the head, so both handles must still be alive
        // before either step.
        button->onClick().AddListener([self, z, head] {
            if (!self || !z) return;
            if (!head) {
                self->OnSelect();
                return;
            }
            self->OnSelect(true);
            z->ZoomInToHead();
        });
        zoom->FigurePartButtons.emplace_back(part);
    }
    // Held down, the turn strip lets swipes turn the figure (it keeps touches flowing). It sits
    // above the figure, clear of the pots: a press on it must not also take a colour.
    GameObject* turn =
        MakeRect(b.scene, "RotateArea", panel, {0.5f, 1.0f}, {0, 1190}, {1040, 110})->gameObject();
    turn->AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.18f));
    MakeLabel(b.scene, "RotateAreaLabel", turn,
              Tr("painting_turn_hint", "Hold here and swipe to turn"), {0.5f, 0.5f}, {},
              {1000, 100}, 40);
    // Added directly and not through GatedButton, because the swipe that starts on this strip must
    // still reach the scene.
    auto* turnButton = turn->AddComponent<Button>();
    turnButton->onPointerDown().AddListener([handle] {
        if (handle) handle->SetIsFigureCanRotateStatus(true);
    });
    // The release must undo the press; without this listener the figure would go on turning with
    // later swipes outside the strip.
    turnButton->onPointerUp().AddListener([handle] {
        if (handle) handle->SetIsFigureCanRotateStatus(false);
    });
    painting.UIGroup = controls;
    painting.CamGroup = turn;
}

// ---------------------------------------------------------------------------------------------
// Posing and the test video
// ---------------------------------------------------------------------------------------------

void BuildPosing(Builder& b, FigurePosingGameplayManager& posing) {
    posing.FigureFirstPos = b.Anchor("PosingFigurePos");
    // Start and reference position are the same anchor, so a missing one leaves both null with a
    // single fault.
    posing.FirstFigurePosingReferancePos = posing.FigureFirstPos;
    posing.GoalParticleTemplate = MergeEffect();
    GameObject* panel = b.Panel("Phase3Panel", {0.5f, 1.0f}, {0, -330}, {1000, 130}, kClear);
    // Unlike the opening and merging hints, this one is never hidden here, so it appears whenever
    // its panel does.
    b.Hint("PosingHint", panel, Tr("posing_hint", "Drag the yellow ball to the white one"));
}

void BuildTestVideo(Builder& b) {
    GameObject* managers = b.scene.Find("Managers");
    InGameAdsManager* ads = managers ? managers->GetComponent<InGameAdsManager>() : nullptr;
    // Without an ads manager there is nothing to attach the video to, so neither the overlay nor
    // the notice is made, and no fault is raised.
    if (!ads) return;
    // Made without Panel, so it is not entered in the name table; the video component keeps the
    // reference to its own overlay.
    GameObject* overlay =
        MakeRect(b.scene, "TestVideoOverlay", b.canvas, {0.5f, 0.5f}, {}, {1080, 1920})
            ->gameObject();
    CoverBannerStrip(*overlay->GetComponent<RectTransform>());
    overlay->AddComponent<Image>()->SetColor(Color(0.02f, 0.02f, 0.05f, 0.94f));
    MakeLabel(b.scene, "TestVideoTitle", overlay, Tr("video_title", "Test video"), {0.5f, 0.5f},
              {0, 240}, {900, 140}, 90);
    Text* countdown = MakeLabel(b.scene, "TestVideoCountdown", overlay, "", {0.5f, 0.5f}, {0, 60},
                                {900, 120}, 60);
    auto* video = overlay->AddComponent<sdk::TestRewardedVideo>();
    // Translations must keep the {0} placeholder, or the countdown has no place for its number.
    video->CountdownFormat = Tr("video_countdown", "Reward in {0}");
    Handle<sdk::TestRewardedVideo> v = video;
    b.GatedButton("TestVideoCloseButton", overlay, Tr("video_close", "Close"),
                  At({1.0f, 1.0f}, {-170, -120}, {260, 120}), [v] {
                      if (v) v->Close();
                  });
    video->Overlay = overlay;
    video->CountdownText = countdown;
    overlay->SetActive(false);
    ads->TestVideo = video;
    // The notice hangs on the canvas and not in the overlay, so it can be shown while the overlay
    // is hidden.
    Text* failed = MakeLabel(b.scene, "FailedAdInfo", b.canvas,
                             Tr("notice_no_video", "No video available right now"), {0.5f, 0.5f},
                             {0, 420}, {1000, 120}, 54);
    failed->SetColor(Color::FromHex(0xFF6B6B));
    failed->gameObject()->SetActive(false);
    ads->FailedAdInfo = failed->gameObject();
}

// Deduces the stage type from the handle, which saves naming it at each call; an unassigned handle
// gives null.
template <class Stage>
Stage* Get(Handle<Stage> handle) {
    return handle.Get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The recipe
// ---------------------------------------------------------------------------------------------

std::optional<CraftingDescription> LoadCraftingContent(GameContent& content) {
    // The parser is given the fixed file name for its messages, so the name passed by the loader
    // is ignored.
    return LoadContentFile(content, kCraftingFile, "crafting content",
                           [](const std::string& text, const std::string&, std::string& error) {
                               return ParseCraftingContent(text, kCraftingFile, error);
                           });
}

// The game manager's stage handles must be set before this call, since each stage function writes
// straight into its manager.
CraftingObjects BuildCraftingContent(Scene& scene, GameObject* canvas,
                                     const CraftingDescription& crafting,
                                     const FigureKindSet& kinds, GamePlayManager& game,
                                     SceneNames& names, GameContent& content) {
    GameObject* panels = scene.CreateObject("Crafting Panels", canvas);
    panels->AddComponent<RectTransform>()->Stretch();
    GameObject* world = scene.CreateObject("Crafting");
    // The builder's canvas is the stretched crafting root, so every panel made through it lands
    // under "Crafting Panels" and not directly on the screen canvas.
    Builder b{scene, panels, world, names, content, game};
    const CraftingObjects built{world, panels};
    FigurePackageShoppingManager* shop = Get(game.FigurePackageShoppingManager);
    FigurePackageOpeningGameplayManager* opening = Get(game.FigurePackageOpeningGameplayManager);
    FigurePartsMergingGameplayManager* merging = Get(game.FigurePartsMergingGameplayManager);
    DropPaintingGameplayManager* painting = Get(game.DropPaintingGameplayManager);
    FigurePosingGameplayManager* posing = Get(game.FigurePosingGameplayManager);
    // All five stages are needed. If one is missing, nothing is filled in and the caller receives
    // the two empty roots, which are valid objects.
    if (!shop || !opening || !merging || !painting || !posing) return built;
    BuildShop(b, crafting, kinds, *shop);
    BuildOpeningAndMerging(b, *opening, *merging);
    BuildPainting(b, crafting, *painting);
    BuildPosing(b, *posing);
    BuildTestVideo(b);
    // These links let one stage reach a later one: the shop gets opening, merging gets painting,
    // and painting gets posing.
    shop->Opening = opening;
    merging->Painting = painting;
    painting->Posing = posing;
    return built;
}

}  // namespace ff::app
