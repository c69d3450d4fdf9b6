/*
 * Builds a complete fight in code, so that battle tests need no content files. SetUp loads the
 * scene, installs physics, fetches the managers, then builds the map and the two kinds and
 * registers them. Tests put figures into play with Stand, let time pass with Seconds and read the
 * outcome from the figures, the managers or `results`. MakeKind supplies the prefabs that Stand
 * instantiates, and BuildMap the slots it places them on.
 */
#pragma once
// A small fight on the game test scene: a 3 x 3 map (enemy row "EEE", middle ".N.", player
// row "PPP"; slots 0-8 row by row), two figure kinds (the melee "Bear" and the ranged "Owl")
// with a player and an enemy template each, physics for the touch rays and a camera that
// looks down on the map.

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/Map.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"

namespace game_test {

class BattleTest : public GameTest {
  protected:
    // Distance between slot centres. The slot colliders are 1.8 wide, which leaves a gap of 0.2
    // between neighbours.
    static constexpr float kSpacing = 2.0f;

    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        physics_ = ff::Physics::Install(engine());
        // Must be set before BuildMap, which hands the map and the placement camera to it.
        fight = FightGameplayManager::Instance();
        enemies = fight->gameObject()->AddComponent<EnemySideFightManager>();
        fight->EnemySideFightManager = enemies;
        BuildMap();
        inventory = FigureInventoryManager::Instance();
        bear = MakeKind("Bear", false);
        owl = MakeKind("Owl", true);
        inventory->AllFigureSOs = {bear, owl};
        // Only the player prefabs are listed here; enemy prefabs are reached through their kind.
        inventory->FigureTemplates = {bear->Figure, owl->Figure};
        mainCamera->transform().SetPositionAndRotation({0, 12, -10},
                                                       ff::Quaternion::Euler(45, 0, 0));
        GamePlayManager* g = game();
        // The listener captures the fixture, so the event must not be raised once the fixture is
        // gone.
        g->OnLevelEnd.AddListener([this](bool win) { results.push_back(win); });
    }
    void TearDown() override {
        // Disconnected before the base class takes its part down, the reverse of the order in
        // SetUp.
        physics_.Disconnect();
        GameTest::TearDown();
    }

    // A figure standing on `slot`, in play for its side, as a placement or a spawn leaves it.
    Figure* Stand(const std::shared_ptr<FigureSO>& kind, bool playerSide, int power, int slot,
                  const std::string& id = "") {
        // An enemy uses the first of its kind's enemy prefabs, so that list must not be empty;
        // MakeKind puts one in.
        const ff::PrefabRef& prefab = playerSide ? kind->Figure : kind->EnemyFigures.front();
        MapSlot* s = map->MapSlots[slot].Get();
        auto* figure =
            prefab
                ->Instantiate(map->gameObject(), s->PlacementPosition(), ff::Quaternion::Identity())
                ->GetComponent<Figure>();
        fight->HookUp(*figure);
        // The slot is told of the figure here and the figure of its slot below. Both are needed
        // for the two to agree.
        s->AFigurePlacemented(figure);
        // A player's figure carries an instance ID, an enemy its template's.
        const std::string own = playerSide ? kind->ID + "_" + std::to_string(slot) : kind->ID;
        // Without an `id`, a player's bear on slot 6 becomes "Bear_6" and an enemy bear plain
        // "Bear". Pass an `id` when the test has saved data under that name.
        figure->Initialize(id.empty() ? own : id, playerSide, power);
        figure->PlacementedToAMapSlot(*s);
        // Figures join their side's list in the order of the Stand calls, which matters to tests
        // that settle ties by the earliest.
        if (playerSide)
            fight->PlayerSideInGameFigures.emplace_back(figure);
        else
            enemies->EnemySideInGameFigures.emplace_back(figure);
        return figure;
    }
    // Counts 60 frames to the second and rounds to the nearest: 0.25 s gives 15 frames. Without
    // the 0.5, a product just under a whole number would lose a frame.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Covers both ways to fall: an object already destroyed, which empties the handle, and one
    // kept but marked dead. The handle is tested first so that an empty one is not dereferenced.
    static bool Gone(const ff::Handle<Figure>& f) { return !f || f->IsDied; }

    FightGameplayManager* fight = nullptr;
    EnemySideFightManager* enemies = nullptr;
    FigureInventoryManager* inventory = nullptr;
    Map* map = nullptr;
    std::shared_ptr<FigureSO> bear;
    std::shared_ptr<FigureSO> owl;
    std::vector<bool> results;  // OnLevelEnd, in order

  private:
    void BuildMap() {
        ff::Scene& scene = engine().scene();
        ff::GameObject* root = scene.CreateObject("TestMap");
        map = root->AddComponent<Map>();
        const char* rows[] = {"EEE", ".N.", "PPP"};
        using S = MapSlot::AvailabilityStatuses;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                ff::GameObject* o = scene.CreateObject("Slot" + std::to_string(r * 3 + c), root);
                // Row 0 lies at z = 2 and row 2 at z = -2, with x running from -2 to 2. Slot 6
                // (row 2, column 0) is therefore at (-2, 0, -2).
                o->transform().SetPosition({(c - 1) * kSpacing, 0, (1 - r) * kSpacing});
                o->AddComponent<ff::BoxCollider>(ff::BoxColliderDef{.size = {1.8f, 0.2f, 1.8f}});
                auto* slot = o->AddComponent<MapSlot>();
                const char k = rows[r][c];
                // Any mark other than E, N and P, here the '.', opens the slot to both sides.
                slot->AvailabilityStatus = k == 'E'   ? S::ForEnemy
                                           : k == 'N' ? S::ForNoOne
                                           : k == 'P' ? S::ForPlayer
                                                      : S::ForEveryone;
                ff::GameObject* view = scene.CreateObject("View", o);
                // Starts hidden, so an active view means the slot has been highlighted.
                view->SetActive(false);
                slot->ViewGroup = view;
                ff::GameObject* point = scene.CreateObject("Point", o);
                point->transform().SetLocalPosition({0, 0.1f, 0});
                slot->FigurePlacementPos = point;
                map->MapSlots.emplace_back(slot);
            }
        // Picked by index, not by mark: if the enemy row in `rows` moves, this loop must follow.
        for (int i = 0; i < 3; ++i) map->EnemySideSlots.push_back(map->MapSlots[i]);
        for (int i = 0; i < 5; ++i) {
            ff::GameObject* p = scene.CreateObject("Spawn" + std::to_string(i), root);
            // Five points from x = -3 to x = 3, behind the player row, which is at z = -2.
            p->transform().SetPosition({(i - 2) * 1.5f, 0, -4.5f});
            map->PlayerSideSpawnPoints.emplace_back(p);
        }
        // Both camera places are the main camera's own object, so the pose SetUp gives it
        // afterwards holds for both.
        map->FightCamPos = mainCamera->gameObject();
        fight->PlacementCamPos = mainCamera->gameObject();
        fight->Maps = {map};
    }

    std::shared_ptr<FigureSO> MakeKind(const std::string& id, bool ranged) {
        auto kind = std::make_shared<FigureSO>();
        kind->ID = id;
        // The captures are by value because the prefab runs this after MakeKind has returned, when
        // references to its parameters would dangle.
        auto recipe = [id, ranged](bool playerSide) {
            return [id, ranged, playerSide](ff::GameObject& root) {
                ff::GameObject* body = root.scene().CreateObject("Body", &root);
                body->transform().SetLocalPosition({0, 1, 0});
                body->AddComponent<ff::MeshRenderer>(
                    ff::Mesh::CreateBox(), ff::Material::CreateLit(ff::Color::Gray(), "Fur"));
                root.AddComponent<ff::CapsuleCollider>(
                    ff::CapsuleColliderDef{.radius = 0.5f, .height = 2, .center = {0, 1, 0}});
                Figure* figure = nullptr;
                if (ranged) {
                    auto* r = root.AddComponent<RangerFigure>();
                    // The missile is an empty object: it needs to fly, not to be seen.
                    r->AttakMissleObjectTemplate =
                        std::make_shared<ff::Prefab>("Pebble", [](ff::GameObject&) {});
                    figure = r;
                } else {
                    figure = root.AddComponent<Figure>();
                }
                figure->ID = id;
                // A starting value for the template; Stand passes the power a test wants to
                // Initialize.
                figure->Power = 5;
                figure->IsPlayerSide = playerSide;
                ff::GameObject* label = root.scene().CreateObject("Label", &root);
                figure->CanvasObject = label;
                figure->PowerText = label->AddComponent<ff::TextMesh>();
            };
        };
        kind->Figure = std::make_shared<ff::Prefab>(id + " Fighter", recipe(true));
        kind->EnemyFigures = {std::make_shared<ff::Prefab>(id + " Enemy", recipe(false))};
        return kind;
    }

    ff::Connection physics_;
};

}  // namespace game_test
