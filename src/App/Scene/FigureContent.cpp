/*
 * Fills the figure inventory from the loaded kinds, swaps named props for model stands, and builds
 * the coin prefab and fight counter that the currency manager uses. The setup functions only hand
 * over data and templates; a stand picks its model later, each time it is enabled, from the
 * current figure of the game controller or, failing that, the first kind in the inventory. The
 * inventory therefore has to be filled before a stand can show anything while no figure is chosen.
 */
#include "App/Scene/FigureContent.h"

#include <cmath>

#include "App/Scene/FigureBuilder.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigurePose.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/CurrencyManager.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

struct StandProp {
    const char* name;
    FigureModelKind model;
};
// The names are keys into the scene's name table, so they must match the names registered there; a
// name that is absent is skipped without a fault.
constexpr StandProp kStands[] = {
    {"LooseParts", FigureModelKind::Merging},
    {"PaintFigure", FigureModelKind::Painting},
    {"PoseFigure", FigureModelKind::Posing},
};

constexpr float kPreviewBehind = 1.6f;  // the merging preview stands behind the loose parts

// The prop's primitive gives way to the stand; the model's feet go where the prop's bottom was.
void MakeStand(GameObject& prop, FigureModelKind model) {
    Vector3 feet{0, 0, 0};
    if (auto* renderer = prop.GetComponent<MeshRenderer>()) {
        const Bounds bounds = renderer->worldBounds();
        const Vector3 scale = prop.transform().localScale();
        // Divides by the prop's scale because the model becomes its child and the offset is in
        // local units: a prop at height 1 with scale 2 and its bottom at 0 gives (0 - 1) / 2 =
        // -0.5. A zero scale divides by 1 instead. The bounds must be read before the renderer is
        // destroyed.
        feet.y = (bounds.min.y - prop.transform().position().y) / (scale.y != 0 ? scale.y : 1);
        Destroy(static_cast<Object*>(renderer));
    }
    auto* stand = prop.AddComponent<FigureModelStand>();
    stand->Model = model;
    stand->ModelOffset = feet;
}

std::shared_ptr<Texture> CoinTexture() {
    constexpr int kSize = 32;
    auto texture = std::make_shared<Texture>(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
            // Distance from the centre, with 1 at the coin's edge, measured at pixel centres. In
            // the row y = 16, x = 27 gives about 0.72 and takes the face colour, x = 28 gives
            // about 0.78 and takes the darker rim. The corner pixel, at about 1.37, is not
            // written.
            const float r = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0f);
            if (r <= 1.0f)
                texture->SetPixel(x, y,
                                  r > 0.78f ? Color::FromHex(0xB8860B) : Color::FromHex(0xFFD23F));
        }
    return texture;
}

}  // namespace

const FigureKindSet* LoadShippedFigureKinds(GameContent& content) {
    const FigureKindSet& set = ShippedFigureKinds();
    // Refused files are no fault here as long as one kind loads; with none, the message quotes
    // just the first error. The result is never null, even when the set is empty.
    if (set.kinds.empty())
        AddFault(content,
                 std::string("no figure kind could be loaded from ") + kFigureKindFolder + "/" +
                     (set.errors.empty() ? "; add a kind file there" : ": " + set.errors.front()));
    return &set;
}

void BuildFigureContent(const FigureKindSet& kinds, [[maybe_unused]] GamePlayManager& game,
                        FigureInventoryManager& inventory, const SceneNames& names) {
    inventory.AllFigureSOs = kinds.kinds;
    // Cleared first so that a second call does not double the templates; they keep the order of
    // AllFigureSOs.
    inventory.FigureTemplates.clear();
    for (const auto& kind : kinds.kinds) inventory.FigureTemplates.push_back(kind->Figure);
    for (const StandProp& s : kStands)
        if (auto it = names.find(s.name); it != names.end()) MakeStand(*it->second, s.model);
}

void BuildCurrencyEffects(GameObject& canvas, CurrencyManager& currency) {
    Scene& scene = canvas.scene();
    auto texture = CoinTexture();
    // The lambda holds its own reference to the texture, so coins made after this function returns
    // still share that one image.
    currency.CurrencyEffectTemplate =
        std::make_shared<Prefab>("CurrencyCoin", [texture](GameObject& root) {
            auto* rect = root.AddComponent<RectTransform>();
            rect->SetSizeDelta({72, 72});
            auto* image = root.AddComponent<Image>();
            image->SetTexture(texture);
            image->SetRaycastTarget(false);  // coins never catch a touch
            root.AddComponent<CurrencyUIEffect>();
        });
    if (Text* label = currency.CurrencyText.Get())
        currency.CurrencyEffectMovementPos = label->GetComponent<RectTransform>();

    GameObject* panel = scene.CreateObject("InGameCurrencyPanel", &canvas);
    auto* rect = panel->AddComponent<RectTransform>();
    rect->SetAnchor({0.0f, 1.0f});
    rect->SetAnchoredPosition({220, -210});  // under the level banner
    rect->SetSizeDelta({380, 110});
    panel->AddComponent<Image>()->SetColor(Color(0.1f, 0.12f, 0.18f, 0.85f));
    GameObject* text = scene.CreateObject("InGameCurrencyText", panel);
    text->AddComponent<RectTransform>()->SetSizeDelta({360, 100});
    auto* label = text->AddComponent<Text>();
    label->SetFontSize(64);
    label->SetColor(Color::FromHex(0xFFD23F));
    currency.InGameCurrencyPanel = panel;
    currency.InGameCurrencyText = label;
    panel->SetActive(false);  // shown by the fight when the first prize comes in
}

// Runs only from OnEnable, so a figure changed while the stand is enabled appears at the next
// enable.
void FigureModelStand::Refresh() {
    GamePlayManager* game = GamePlayManager::Instance();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    const FigureSO* kind = game ? game->CurrentFigureSO : nullptr;
    if (!kind && inventory && !inventory->AllFigureSOs.empty())
        kind = inventory->AllFigureSOs.front().get();
    if (!kind) return;
    const std::string id =
        game && !game->CurrentFigureID.empty() ? game->CurrentFigureID : kind->ID;
    // An unchanged figure keeps its model; a handle that has gone empty forces a rebuild even for
    // the same id.
    if (shown_ && shownFigure_ == id) return;
    if (GameObject* old = shown_.Get()) Destroy(old);
    const PrefabRef& prefab = Model == FigureModelKind::Merging  ? kind->MergingFigure
                              : Model == FigureModelKind::Posing ? kind->PosingFigure
                                                                 : kind->PaintingFigure;
    if (!prefab) return;
    GameObject* model = prefab->Instantiate(gameObject());
    model->transform().SetLocalPosition(ModelOffset);
    if (auto* painting = model->GetComponent<PaintingFigure>()) painting->Initialize(id);
    if (auto* posing = model->GetComponent<PosingFigure>()) posing->Initialize(id);
    if (auto* merging = model->GetComponent<MergingFigure>();
        merging && merging->MergingPreviewTemplate) {
        // Parented to the model, not the stand, so its offset counts from the loose parts.
        GameObject* preview = merging->MergingPreviewTemplate->Instantiate(model);
        preview->transform().SetLocalPosition({0, 0, kPreviewBehind});
    }
    shown_ = model;
    shownFigure_ = id;
}

}  // namespace ff::app
