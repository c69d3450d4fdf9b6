#include "Game/Battle/Figure.h"

#include "Game/Flow/Utility.h"

namespace {
constexpr float kPopInSeconds = 0.25f;
}

void Figure::Initialize(const std::string& id, bool isPlayerSide, int power) {
    ID = id;
    IsPlayerSide = isPlayerSide;
    Power = power;
    StartPower = power;
    if (ff::GameObject* rig = RigParent.Get())
        StartRoutine(Utility::DoScale(rig->transform(), kPopInSeconds));
    // Enemies keep their template's rotation and colours.
    if (isPlayerSide) {
        transform().SetRotation(ff::Quaternion::Identity());
        NameAndPaintParts();
    }
    ShowPower();
}

void Figure::InitalizeAsInventoryView(const std::string& id, bool isPlayerSide, int power,
                                      bool isDead, const ff::Transform& point) {
    ID = id;
    IsPlayerSide = isPlayerSide;
    Power = power;
    transform().SetLocalPosition(point.localPosition());
    transform().SetLocalRotation(point.localRotation());
    transform().SetLocalScale(point.localScale());
    if (!isDead) NameAndPaintParts();
    ShowPower();
    if (ff::TextMesh* label = PowerText.Get()) label->gameObject()->SetActive(false);
}

void Figure::NameAndPaintParts() {
    FigurePaint::NameParts(*gameObject(), ID, PaintableParts, true);
    LoadPaintingsForPaintableParts();
}

void Figure::LoadPaintingsForPaintableParts() {
    FigurePaint::LoadColors(ID, PaintableParts);
}

void Figure::ShowPower() {
    if (ff::TextMesh* label = PowerText.Get()) label->SetText(std::to_string(Power));
}
