#include "App/Scene/GalleryScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "App/Scene/FigureBuilder.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Meta/GameText.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

constexpr int kColumns = 2;
constexpr float kColumnSpacing = 3.0f;  // scene units between figures of a row
constexpr float kRowSpacing =
    3.9f;                        // between shelves: the tallest figure stays under the labels above
constexpr float kTurn = -25.0f;  // degrees: a three-quarter view shows depth
constexpr Color kBackground = Color::FromHex(0x1D2B45);
constexpr Color kPedestal = Color::FromHex(0x8D99AE);
constexpr Color kNameColor = Color::White();
constexpr Color kPowerColor = Color::FromHex(0xFFE66D);

void AddLabel(GameObject& parent, const std::string& name, const std::string& text,
              Vector3 position, float size, Color color) {
    GameObject* label = parent.scene().CreateObject(name, &parent);
    label->transform().SetLocalPosition(position);
    auto* mesh = label->AddComponent<TextMesh>();
    mesh->SetText(text);
    mesh->SetCharacterSize(size);
    mesh->SetColor(color);
}

// Centre of slot `index` in a grid of `count` figures, rows from the top.
Vector3 SlotPosition(size_t index, size_t count) {
    const size_t rows = (count + kColumns - 1) / kColumns;
    const size_t row = index / kColumns;
    const size_t inRow = std::min<size_t>(kColumns, count - row * kColumns);
    const float x = (static_cast<float>(index % kColumns) - (inRow - 1) * 0.5f) * kColumnSpacing;
    const float y = (static_cast<float>(rows - 1 - row)) * kRowSpacing;
    return {x, y, 0};
}

void BuildCamera(Scene& scene, size_t count) {
    const size_t rows = std::max<size_t>(1, (count + kColumns - 1) / kColumns);
    const float middle = (rows - 1) * kRowSpacing * 0.5f + 1.0f;
    GameObject* object = scene.CreateObject("Main Camera");
    object->SetTag("MainCamera");
    auto* camera = object->AddComponent<Camera>();
    camera->SetFieldOfView(50);
    camera->SetBackgroundColor(kBackground);
    // Far enough back that every shelf fits the portrait view.
    // Far enough back that every shelf fits the portrait view, aimed a little low so that the
    // package pictures along the bottom cover no label.
    const float distance = 4.5f + rows * kRowSpacing * 1.05f;
    const float aim = middle - 1.1f;
    object->transform().SetPosition({0, aim + 1.0f, -distance});
    object->transform().LookAt({0, aim, 0});
}

void ShowKind(Scene& scene, const FigureSO& kind, Vector3 at) {
    GameObject* stand = scene.CreateObject("Stand " + kind.ID);
    stand->transform().SetPosition(at);
    GameObject* pedestal = scene.CreateObject("Pedestal", stand);
    pedestal->transform().SetLocalPosition({0, -0.12f, 0});
    pedestal->transform().SetLocalScale({2.4f, 0.24f, 2.4f});
    pedestal->AddComponent<MeshRenderer>(Mesh::CreateCylinder(0.5f, 1.0f, 40),
                                         Material::CreateLit(kPedestal, "Pedestal"));
    GameObject* fighter = kind.Figure->Instantiate(stand);
    fighter->transform().SetLocalPosition({});
    fighter->transform().SetLocalEulerAngles({0, kTurn, 0});
    // The labels below say the power; the fighter's own label above its head would crowd them.
    if (Figure* figure = fighter->GetComponent<Figure>())
        if (GameObject* label = figure->CanvasObject.Get()) label->SetActive(false);
    const int power = BasePowerOf(kind);
    // A kind's name in the player's language, by its ID; the kind file's name is the English.
    AddLabel(*stand, "Name " + kind.ID, GameText::Get("figure_" + kind.ID, kind.Name),
             {0, -0.7f, -1.3f}, 0.42f, kNameColor);
    AddLabel(*stand, "Power " + kind.ID,
             GameText::Get("gallery_power", "power {0}", {std::to_string(power)}),
             {0, -1.1f, -1.3f}, 0.3f, kPowerColor);
    Debug::Log("gallery: " + kind.ID + " \"" + kind.Name + "\" power " + std::to_string(power));
}

// The package pictures along the bottom of the screen, in the order of the figures.
void BuildPackageStrip(Scene& scene, const std::vector<std::shared_ptr<const FigureSO>>& kinds) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    canvas->AddComponent<Canvas>();
    GameObject* title = scene.CreateObject("Title", canvas);
    auto* titleRect = title->AddComponent<RectTransform>();
    titleRect->SetAnchor({0.5f, 1.0f});
    titleRect->SetAnchoredPosition({0, -70});
    titleRect->SetSizeDelta({1000, 100});
    auto* titleText = title->AddComponent<Text>();
    titleText->SetText(GameText::Get("gallery_title", "Figure Gallery"));
    titleText->SetFontSize(72);
    constexpr float kPictureWidth = 150, kPictureHeight = 200, kGap = 30;
    const float first = -0.5f * (kinds.size() - 1) * (kPictureWidth + kGap);
    for (size_t i = 0; i < kinds.size(); ++i) {
        GameObject* picture = scene.CreateObject("Package " + kinds[i]->ID, canvas);
        auto* rect = picture->AddComponent<RectTransform>();
        rect->SetAnchor({0.5f, 0.0f});
        rect->SetAnchoredPosition({first + i * (kPictureWidth + kGap), 140});
        rect->SetSizeDelta({kPictureWidth, kPictureHeight});
        auto* image = picture->AddComponent<Image>();
        image->SetTexture(kinds[i]->PreviewSprite);
        image->SetPreserveAspect(true);
    }
}

}  // namespace

void BuildGalleryScene(Scene& scene) {
    const FigureKindSet& set = ShippedFigureKinds();
    BuildCamera(scene, set.kinds.size());
    for (size_t i = 0; i < set.kinds.size(); ++i)
        ShowKind(scene, *set.kinds[i], SlotPosition(i, set.kinds.size()));
    BuildPackageStrip(scene, set.kinds);
}

void RegisterGalleryScene() {
    SceneManager::RegisterScene(kGallerySceneName, BuildGalleryScene);
}

}  // namespace ff::app
