#include "App/Scene/PlaceholderStages.h"

#include "App/Scene/Widgets.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/ChangeUITextOutlineColor.h"

namespace ff::app {
namespace {

GamePlayManager* Game() {
    return GamePlayManager::Instance();
}

class PanelBuilder {
  public:
    PanelBuilder(Scene& scene, GameObject* root, SceneNames& names)
        : scene_(scene), root_(root), names_(names) {}

    GameObject* Panel(int phase, const std::string& title) {
        const std::string name = "Phase" + std::to_string(phase) + "Panel";
        GameObject* p =
            MakeRect(scene_, name, root_, {0.5f, 0.0f}, {0, 260}, {1040, 420})->gameObject();
        p->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
        Text* heading =
            MakeLabel(scene_, name + " Title", p, title, {0.5f, 1.0f}, {0, -60}, {1000, 90}, 60);
        auto* outline = heading->gameObject()->AddComponent<ChangeUITextOutlineColor>();
        outline->OutlineColor = Color::FromHex(0x0B0E16);
        outline->Bold = true;
        // Registered under the object's own name, for example "Phase0Panel", so that later name
        // lookups find the panel; a second panel for the same phase would replace this entry.
        names_[name] = p;
        return p;
    }

    // A screen button that also keeps its press from touching the scene behind it.
    GameObject* Button(GameObject* panel, const std::string& name, const std::string& label,
                       float x, std::function<void()> onClick) {
        ButtonDef def;
        def.position = {x, -50};
        GameObject* object =
            MakeButton(scene_, name, panel, label, def, std::move(onClick))->gameObject();
        object->AddComponent<TovinTools::UIButtonTouchDisabler>();
        return object;
    }

  private:
    Scene& scene_;
    GameObject* root_;
    SceneNames& names_;
};

// The shop's own panels come with the crafting content; these are the way to the fight and
// the inventory.
void BuildShopPanel(PanelBuilder& b, FigurePackageShoppingManager* shop) {
    GameObject* panel = b.Panel(0, "Shop");
    GameObject* fight = b.Button(panel, "FightButton", "Fight", -170, [] {
        if (GamePlayManager* g = Game()) g->GoToFightScene(4);
    });
    GameObject* inventory = b.Button(panel, "InventoryButton", "Inventory", 170, [] {
        if (GamePlayManager* g = Game()) g->GoToInventoryScene(5);
    });
    // Without a shop manager the panel and its buttons still work; only the links from the manager
    // to the buttons are left out.
    if (!shop) return;
    shop->FightButton = fight;
    shop->InventoryButton = inventory;
}

template <class Stage>
Stage* StageNamed(const GameStages& stages, const char* name) {
    // The cast gives null both when no stage has this name and when the stage found is of another
    // type, so callers must test the result.
    return dynamic_cast<Stage*>(stages.Find(name));
}

}  // namespace

GameObject* BuildPlaceholderStages(Scene& scene, GameObject* canvas, const GameStages& stages,
                                   SceneNames& names) {
    GameObject* root = scene.CreateObject("Placeholder Panels", canvas);
    root->AddComponent<RectTransform>()->Stretch();
    PanelBuilder b(scene, root, names);
    BuildShopPanel(
        b, StageNamed<FigurePackageShoppingManager>(stages, "FigurePackageShoppingManager"));
    // The fight and the inventory build their own screens (BattleContent.h, InventoryScene.h).
    return root;
}

}  // namespace ff::app
