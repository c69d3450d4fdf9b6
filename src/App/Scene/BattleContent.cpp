/*
 * Builds the battle from its content files: maps of tiles, enemy line-ups, drag surfaces, the
 * target arrow and the fight's screens. LoadBattleContent reads and parses the descriptions
 * without creating objects; BuildBattle then turns them into scene objects and hands these to the
 * FightGameplayManager through its fields. Line-ups are matched to figure kinds only in
 * BuildBattle, so the inventory must be filled before that call. Content problems in either step
 * are added to the GameContent as faults. EnemyColorAlternatives stands apart: it reads its own
 * file when first asked and keeps the result.
 */
#include "App/Scene/BattleContent.h"

// Sections: content / maps / the enemy side / drag surfaces and arrow / screens.

#include <algorithm>

#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/BezierPath.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/TargetPointerArrow.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/Storage/Directories.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

using Named = SceneNames;

// Tiles are centred on their slot, so a tile's top lies half of this, 0.1, above the slot's
// position.
constexpr float kTileHeight = 0.2f;
constexpr float kTileGap = 0.12f;           // between neighbouring tiles
// For slots at the origin's height this clears the highlights, which end at 0.14.
constexpr float kDragSurfaceHeight = 0.3f;  // above the map's origin
constexpr Color kHighlight{1.0f, 0.92f, 0.3f, 1.0f};

// ---------------------------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------------------------

std::string ContentPath(const std::string& file) {
    // Used for reading and for fault messages alike, so a message names the file that was really
    // read.
    return Directories::StreamingAssets() + "/" + kBattleFolder + "/" + file;
}

// Logs the path itself on failure, so callers only have to deal with the empty result.
std::optional<std::string> ReadWhole(const std::string& path) {
    std::optional<std::string> text = ReadContentText(path);
    if (!text)
        Debug::LogError("Battle: cannot read " + path +
                        "; the content folder is missing or incomplete");
    return text;
}

Color TileColor(MapSlot::AvailabilityStatuses status) {
    switch (status) {
        case MapSlot::AvailabilityStatuses::ForPlayer:
            return Color::FromHex(0x7fb0e0);
        case MapSlot::AvailabilityStatuses::ForEnemy:
            return Color::FromHex(0xd08070);
        case MapSlot::AvailabilityStatuses::ForNoOne:
            return Color::FromHex(0x505050);
        // Any status not named above gets this colour, including one added later.
        default:
            return Color::FromHex(0xd8d0b0);
    }
}

// The position is local, so the child moves with its parent; Anchor takes world values instead.
GameObject* Child(GameObject& parent, const std::string& name, Vector3 localPosition = {}) {
    GameObject* o = parent.scene().CreateObject(name, &parent);
    o->transform().SetLocalPosition(localPosition);
    return o;
}

GameObject* Anchor(Scene& scene, GameObject* parent, const std::string& name, Vector3 position,
                   Vector3 euler) {
    GameObject* o = scene.CreateObject(name, parent);
    // World values set after parenting, so the parent's own placement does not shift them.
    o->transform().SetPositionAndRotation(position, Quaternion::Euler(euler));
    return o;
}

// ---------------------------------------------------------------------------------------------
// Maps
// ---------------------------------------------------------------------------------------------

Map* BuildMap(GameObject& root, const BattleMapDescription& d) {
    GameObject* object = Child(root, "Map " + d.name);
    // The origin is a world position, while the slots, spawn points, camera and ground below are
    // placed relative to it: a spawn point at z -5 on a map with origin z 40 stands at z 35.
    object->transform().SetPosition(d.origin);
    auto* map = object->AddComponent<Map>();
    GameObject* slots = Child(*object, "MapSlots");
    map->MapSlotsGroup = slots;
    // The gap comes off the tile, not on top of the spacing: a tile size of 2 gives a box 1.88
    // wide, and the slot positions stay as described.
    const float tile = d.tileSize - kTileGap;
    // `slots` and `slotPositions` are read side by side and need the same length. MapSlots keeps
    // this order, which the indices in enemyOrder depend on.
    for (size_t i = 0; i < d.slots.size(); ++i) {
        GameObject* s = Child(*slots, "MapSlot " + std::to_string(i), d.slotPositions[i]);
        auto* slot = s->AddComponent<MapSlot>();
        slot->AvailabilityStatus = d.slots[i];
        // Collider and mesh share one size, so the area that can be hit is the tile that is seen.
        s->AddComponent<BoxCollider>(BoxColliderDef{.size = {tile, kTileHeight, tile}});
        s->AddComponent<MeshRenderer>(Mesh::CreateBox({tile, kTileHeight, tile}),
                                      Material::CreateLit(TileColor(d.slots[i]), "Tile"));
        // Centred at 0.12 and 0.04 thick, the highlight rests exactly on the tile's top face at
        // 0.1.
        GameObject* view = Child(*s, "Highlight", {0, kTileHeight / 2 + 0.02f, 0});
        view->AddComponent<MeshRenderer>(Mesh::CreateBox({tile * 0.8f, 0.04f, tile * 0.8f}),
                                         Material::CreateUnlit(kHighlight, "Highlight"));
        view->SetActive(false);
        slot->ViewGroup = view;
        // At the tile's top face rather than the slot's centre, which lies inside the box.
        slot->FigurePlacementPos = Child(*s, "FigurePlacementPos", {0, kTileHeight / 2, 0});
        map->MapSlots.emplace_back(slot);
    }
    // Must follow the loop above, since it looks slots up by index: an enemyOrder of 4, 1 makes
    // slot 4 the first enemy place and slot 1 the second. Each index has to lie within MapSlots.
    for (int index : d.enemyOrder) map->EnemySideSlots.push_back(map->MapSlots[index]);
    for (size_t i = 0; i < d.spawnPoints.size(); ++i)
        map->PlayerSideSpawnPoints.emplace_back(
            Child(*object, "SpawnPoint " + std::to_string(i), d.spawnPoints[i]));
    GameObject* cam = Child(*object, "FightCamPos", d.fightCamera.position);
    // Unlike the position, this rotation is a world value.
    cam->transform().SetRotation(Quaternion::Euler(d.fightCamera.eulerAngles));
    map->FightCamPos = cam;
    // The ground reaches from behind the enemy's edge to the player's waiting points.
    float nearest = 0;
    // The search starts at 0, so spawn points with a positive z do not pull the edge forward.
    for (const Vector3& p : d.spawnPoints) nearest = std::min(nearest, p.z);
    const float far = d.tileSize * 3;
    // With a tile size of 2 and the nearest spawn point at z -5, the near edge is -7 and the far
    // edge 6, so the ground is 13 long and centred at -0.5.
    const float nearEdge = nearest - d.tileSize;
    // Centred at -0.2 and 0.1 thick, the ground ends at -0.15, just below the underside of tiles
    // at the origin's height, so the two faces do not coincide.
    GameObject* ground = Child(*object, "Ground", {0, -kTileHeight, (far + nearEdge) / 2});
    ground->AddComponent<MeshRenderer>(Mesh::CreateBox({d.tileSize * 6, 0.1f, far - nearEdge}),
                                       Material::CreateLit(d.groundColor, "Ground"));
    return map;
}

// ---------------------------------------------------------------------------------------------
// The enemy side
// ---------------------------------------------------------------------------------------------

const FigureSO* KindById(const FigureInventoryManager& inventory, const std::string& id) {
    // Empty entries are skipped and the first match wins. The pointer is borrowed from the
    // inventory, which must outlive the patterns that store it.
    for (const auto& so : inventory.AllFigureSOs)
        if (so && so->ID == id) return so.get();
    return nullptr;
}

void FillEnemySide(EnemySideFightManager& enemies, const LineUpsDescription& d,
                   const FigureInventoryManager& inventory, GameContent& content) {
    enemies.FirstLoopLevelTotalPower = d.firstTotalPower;
    enemies.LoopLevelPowerIncrease = d.powerIncrease;
    enemies.FirstLoopLevelTotalPrize = d.firstTotalPrize;
    enemies.LoopLevelPrizeIncrease = d.prizeIncrease;
    for (size_t level = 0; level < d.levels.size(); ++level) {
        // Added for each level even when enemies below are refused, so a pattern's index stays the
        // same as its level's.
        EnemySideFightPatternSO& pattern = enemies.EnemySideFightPatterns.emplace_back();
        pattern.MapNo = d.levels[level].map;
        for (size_t i = 0; i < d.levels[level].enemies.size(); ++i) {
            const LineUpEnemyDescription& e = d.levels[level].enemies[i];
            const FigureSO* kind = KindById(inventory, e.kind);
            // A known kind without enemy figures is refused just like an unknown name.
            if (!kind || kind->EnemyFigures.empty()) {
                AddFault(content, ContentPath("lineups.json") + ": levels[" +
                                      std::to_string(level) + "].enemies[" + std::to_string(i) +
                                      "].kind: \"" + e.kind +
                                      "\" is no figure kind with enemy variants; fix the name "
                                      "or add \"enemies\" to its kind file");
                // Only this enemy is left out; the level keeps its others, and the fault names the
                // exact entry, such as levels[2].enemies[0].
                continue;
            }
            pattern.EnemyInfos.push_back({kind, e.power, e.prize});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drag surfaces and arrow
// ---------------------------------------------------------------------------------------------

GameObject* DragSurface(GameObject& root, const std::string& name, Vector3 centre) {
    // A wide, thin collider without a renderer, so it can be hit but not seen. The tag is the one
    // FightGameplayManager defines for its drag areas.
    GameObject* o = Child(root, name);
    o->transform().SetPosition(centre);
    o->SetTag(FightGameplayManager::kDragAreaTag);
    o->AddComponent<BoxCollider>(BoxColliderDef{.size = {60, 0.02f, 60}});
    // Starts inactive because it reaches over the tiles, and both surfaces are placed at the same
    // point.
    o->SetActive(false);
    return o;
}

TargetPointerArrow* BuildArrow(GameObject& root) {
    // The arrow has an object of its own outside the dot holder, so switching the holder off
    // leaves this component active.
    GameObject* head = Child(root, "TargetPointerArrow");
    auto* arrow = head->AddComponent<TargetPointerArrow>();
    GameObject* holder = Child(root, "ArrowDots");
    auto* curve = holder->AddComponent<BezierCurve>();
    auto* placer = holder->AddComponent<PathDotPlacer>();
    placer->Curve = curve;
    placer->Holder = holder;
    placer->Spacing = 0.6f;
    // The template holds a function that adds the parts to the object it is given; building the
    // arrow here makes no dot yet.
    placer->DotTemplate = std::make_shared<Prefab>("ArrowDot", [](GameObject& dot) {
        dot.AddComponent<MeshRenderer>(Mesh::CreateSphere(0.14f),
                                       Material::CreateUnlit(Color::White(), "ArrowDot"));
    });
    placer->HeadTemplate = std::make_shared<Prefab>("ArrowHead", [](GameObject& tip) {
        tip.AddComponent<MeshRenderer>(
            Mesh::CreateSphere(0.32f),
            Material::CreateUnlit(Color::FromHex(0xff4040), "ArrowHead"));
    });
    // Arrow and placer must share this one curve, or the dots would not follow the arrow's path.
    arrow->Curve = curve;
    arrow->Placer = placer;
    holder->SetActive(false);
    return arrow;
}

// ---------------------------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------------------------

RectTransform* Rect(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                    Vector2 position, Vector2 size) {
    GameObject* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    // The anchor is a point in the parent, {0.5, 0} being the middle of its bottom edge, and the
    // position is an offset from it.
    rect->SetAnchor(anchor);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

Text* Label(Scene& scene, const std::string& name, GameObject* parent, const std::string& text,
            Vector2 anchor, Vector2 position, Vector2 size, float fontSize) {
    auto* label =
        Rect(scene, name, parent, anchor, position, size)->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    // Texts from GameText can be longer than the defaults written here; shrinking keeps them
    // within their box.
    label->SetShrinkToFit(true);
    return label;
}

Button* MakeButton(Scene& scene, const std::string& name, GameObject* parent,
                   const std::string& text, Vector2 position, std::function<void()> onClick) {
    constexpr Vector2 kSize{360, 130};
    GameObject* object = Rect(scene, name, parent, {0.5f, 0.5f}, position, kSize)->gameObject();
    object->AddComponent<Image>()->SetColor(Color::FromHex(0xF2C14E));
    auto* button = object->AddComponent<Button>();
    // Pressing a screen button must not also touch the map behind it.
    Handle<TovinTools::UIButtonTouchDisabler> gate =
        object->AddComponent<TovinTools::UIButtonTouchDisabler>();
    // The listeners keep a Handle and test it on each call, so they do nothing once the component
    // is gone. Press and release are passed on as a pair, because the press closes TouchManager's
    // gate.
    button->onPointerDown().AddListener([gate] {
        if (gate) gate->OnPointerDown();
    });
    button->onPointerUp().AddListener([gate] {
        if (gate) gate->OnPointerUp();
    });
    button->onClick().AddListener(std::move(onClick));
    // The label is a child of the button with the same size, so it moves and hides with it.
    Label(scene, name + " Label", object, text, {0.5f, 0.5f}, {}, kSize, 52)
        ->SetColor(Color::FromHex(0x2B2B2B));
    return button;
}

GameObject* Panel(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                  Vector2 position, Vector2 size) {
    GameObject* p = Rect(scene, name, parent, anchor, position, size)->gameObject();
    p->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
    return p;
}

// Of the objects made here only the root, the hint and the button's label are left switched on
// themselves; panels, button and turn texts start inactive, and `fight` receives the pointers it
// needs to show them.
GameObject* BuildScreens(Scene& scene, GameObject& canvas, FightGameplayManager& fight,
                         Named& named) {
    GameObject* root =
        Rect(scene, "Phase4Panel", &canvas, {0.5f, 0.5f}, {}, {1080, 1920})->gameObject();
    root->GetComponent<RectTransform>()->Stretch();
    named["Phase4Panel"] = root;
    // The button's callback outlives this function, so it captures a Handle it can test instead of
    // the reference.
    Handle<FightGameplayManager> f = &fight;

    GameObject* placement =
        Panel(scene, "PlacementTourUIPanel", root, {0.5f, 0.0f}, {0, 200}, {1040, 300});
    Label(scene, "PlacementHint", placement,
          GameText::Get("fight_placement_hint", "Drag your figures onto the lit tiles"),
          {0.5f, 1.0f}, {0, -60}, {1000, 90}, 52);
    GameObject* complete = MakeButton(scene, "CompletePlacementButton", placement,
                                      GameText::Get("fight_start", "Fight!"), {0, -50},
                                      [f] {
                                          if (f) f->CompletePlacementTour();
                                      })
                               ->gameObject();
    // Inactive in its own right, not just through its panel, so showing the panel does not yet
    // show the button.
    complete->SetActive(false);
    placement->SetActive(false);

    // Along the bottom, by the player's figures: the coins of a fallen enemy fly up to the
    // fight counter and never across it.
    GameObject* tours =
        Rect(scene, "FightTourUIPanel", root, {0.5f, 0.0f}, {0, 230}, {900, 140})->gameObject();
    GameObject* player =
        Label(scene, "PlayerTourInfoText", tours,
              GameText::Get("fight_your_turn", "Your turn: drag from your figure to an enemy"),
              {0.5f, 0.5f}, {}, {1000, 120}, 52)
            ->gameObject();
    Text* enemy =
        Label(scene, "EnemyTourInfoText", tours, GameText::Get("fight_enemy_turn", "Enemy's turn"),
              {0.5f, 0.5f}, {}, {900, 120}, 60);
    enemy->SetColor(Color::FromHex(0xFF8A6B));
    // Both turn texts sit at the centre of the same panel and would overlap, so each is switched
    // separately.
    player->SetActive(false);
    enemy->gameObject()->SetActive(false);
    tours->SetActive(false);

    fight.PlacementTourUIPanel = placement;
    fight.PlacementTourCompleteButtonObject = complete;
    fight.FightTourUIPanel = tours;
    fight.PlayerTourInfoTextObject = player;
    fight.EnemyTourInfoTextObject = enemy->gameObject();
    return root;
}

PrefabRef Burst(const std::string& name, Color color) {
    // The colour is captured by value because the function runs after Burst has returned.
    return std::make_shared<Prefab>(name, [color](GameObject& o) {
        auto* burst = o.AddComponent<ParticleBurst>();
        burst->SetStartColor(color);
        burst->Play();
    });
}

}  // namespace

// All or nothing: each failure adds a fault and returns empty, so a result always holds both maps
// and line-ups.
std::optional<BattleDescription> LoadBattleContent(GameContent& content) {
    // Both files are read before either is checked, so the log names both when both are missing.
    const auto mapsText = ReadWhole(ContentPath("maps.json"));
    const auto lineUpsText = ReadWhole(ContentPath("lineups.json"));
    if (!mapsText || !lineUpsText) {
        AddFault(content, std::string("cannot read ") + kBattleFolder +
                              "/maps.json or lineups.json; the content folder is incomplete");
        return std::nullopt;
    }
    std::string error;
    auto maps = ParseBattleMaps(*mapsText, ContentPath("maps.json"), error);
    if (!maps) {
        AddFault(content, error);
        return std::nullopt;
    }
    // The line-up parser needs the number of enemy places on each map, so the maps are parsed
    // first. Two maps with 3 and 5 entries in enemyOrder give {3, 5}.
    std::vector<int> enemySlots;
    for (const BattleMapDescription& m : maps->maps)
        enemySlots.push_back(static_cast<int>(m.enemyOrder.size()));
    auto lineUps = ParseLineUps(*lineUpsText, ContentPath("lineups.json"), enemySlots, error);
    if (!lineUps) {
        AddFault(content, error);
        return std::nullopt;
    }
    return BattleDescription{std::move(*maps), std::move(*lineUps)};
}

// Needs a description with at least one map and a filled inventory. Line-up entries that match no
// usable kind become faults in `content`, and the rest of the battle is still built.
BattleObjects BuildBattle(Scene& scene, GameObject& canvas, FightGameplayManager& fight,
                          const FigureInventoryManager& inventory, const BattleDescription& battle,
                          SceneNames& names, GameContent& content) {
    BattleObjects built;
    built.screens = BuildScreens(scene, canvas, fight, names);
    GameObject* root = built.world = scene.CreateObject("Battle");
    // The maps keep the order of the description, because line-ups refer to them by number.
    for (const BattleMapDescription& m : battle.maps.maps)
        fight.Maps.emplace_back(BuildMap(*root, m));
    // One placement camera serves all maps, so it hangs under the battle root and not under a map.
    fight.PlacementCamPos =
        Anchor(scene, root, "PlacementCamPos", battle.maps.placementCamera.position,
               battle.maps.placementCamera.eulerAngles);
    // Placed on the fight's own object, so the two managers live and go together.
    auto* enemies = fight.gameObject()->AddComponent<EnemySideFightManager>();
    fight.EnemySideFightManager = enemies;
    FillEnemySide(*enemies, battle.lineUps, inventory, content);

    // Both surfaces are centred over the first map; at 60 units wide they reach 30 to each side of
    // its origin.
    const Vector3 centre = battle.maps.maps.front().origin + Vector3{0, kDragSurfaceHeight, 0};
    fight.FigureDragArea = DragSurface(*root, "FigureDragArea", centre);
    fight.TargetArrowDragArea = DragSurface(*root, "TargetArrowDragArea", centre);
    fight.TargetPointerArrow = BuildArrow(*root);
    fight.PlacementParticle = Burst("PlacementParticle", Color::FromHex(0xfff0a0));
    fight.GoldDropParticleTemplate = Burst("GoldDrop", Color::FromHex(0xffc830));
    return built;
}

// A floating "-N" that rises over a figure that pays counter-damage.
PrefabRef DecreaseTextTemplate() {
    // Made on the first call and shared by all later ones, so every caller gets the same template.
    static const PrefabRef label = std::make_shared<Prefab>("DecreaseText", [](GameObject& o) {
        auto* text = o.AddComponent<TextMesh>();
        text->SetCharacterSize(0.45f);
        text->SetColor(Color::FromHex(0xff5050));
        text->SetDrawOnTop(true);
    });
    return label;
}

std::vector<EnemyFigureColorizer::MaterialAlternative> EnemyColorAlternatives(
    const std::string& kindId) {
    // Read once per content folder; materials are shared by every enemy of the kind.
    static std::string readFrom;
    // Holds the lists of one file at a time, by kind id; a changed path empties it before the new
    // file is read.
    static std::map<std::string, std::vector<EnemyFigureColorizer::MaterialAlternative>> byKind;
    const std::string path = ContentPath("enemies.json");
    if (readFrom != path) {
        // Set before the reading, so a missing or refused file is logged once and not for every
        // enemy. Kinds then have no alternatives until the path changes.
        readFrom = path;
        byKind.clear();
        std::string error;
        const auto text = ReadWhole(path);
        auto patterns = text ? ParseEnemyColorPatterns(*text, path, error) : std::nullopt;
        // A file that could not be read was already logged by ReadWhole, so only a parse failure
        // is reported here.
        if (text && !patterns) Debug::LogError("Battle: enemy colours refused:\n" + error);
        if (patterns)
            for (const auto& [kind, list] : *patterns)
                for (const ColorPatternDescription& p : list) {
                    // One entry per pattern: a white base material and one alternative for each
                    // colour, all under the pattern's material name. Three colours give three
                    // alternatives beside the base.
                    EnemyFigureColorizer::MaterialAlternative a;
                    a.Material = Material::CreateLit(Color::White(), p.material);
                    for (const Color& c : p.colors)
                        a.AlternativeMaterials.push_back(Material::CreateLit(c, p.material));
                    byKind[kind].push_back(std::move(a));
                }
    }
    // Looks up without adding, so an unknown kind yields an empty list and leaves the map as it
    // was.
    auto it = byKind.find(kindId);
    return it == byKind.end() ? std::vector<EnemyFigureColorizer::MaterialAlternative>{}
                              : it->second;
}

}  // namespace ff::app
