/*
 * Moves the painting camera between preset positions and a close-up of the head, and keeps the
 * part buttons in step. A FigurePartButton asks the manager for its camera position and then has
 * the other buttons released, so one stays highlighted. Both camera moves also set IsInZoomMode,
 * InHeadZoom and the painting manager's CameraZPlaneValue, which have to match the view.
 */
#include "Game/Crafting/FigurePaintingZoomManager.h"

#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Platform/Tween/Tween.h"

namespace {
constexpr float kBorderSeconds = 0.24f;
constexpr float kBorderSelectedScale = 1.2f;
const ff::Vector3 kHeadOffset{0, -0.2f, -1.25f};
}  // namespace

void FigurePartButton::OnSelect(bool doNotChangeCam) {
    FigurePaintingZoomManager* zoom = Zoom.Get();
    if (zoom && !doNotChangeCam) zoom->ChangeCamPos(CamPosIndex);
    if (zoom) zoom->ReleaseAllOtherButtons(this);
    if (ff::Image* background = BackgroundImage.Get()) background->SetColor(SelectedColor);
    if (ff::Image* border = BorderImage.Get()) {
        // Selecting and releasing in quick succession would otherwise leave two scale tweens on
        // one border.
        ff::Tween::Kill(border->transform());
        ff::Tween::Scale(border->transform(), kBorderSelectedScale, kBorderSeconds);
    }
}

void FigurePartButton::Release() {
    if (ff::Image* background = BackgroundImage.Get()) background->SetColor(DefaultColor);
    if (ff::Image* border = BorderImage.Get()) {
        ff::Tween::Kill(border->transform());
        ff::Tween::Scale(border->transform(), 1.0f, kBorderSeconds);
    }
}

void FigurePaintingZoomManager::Awake() {
    RegisterInstance(this);
}

void FigurePaintingZoomManager::Start() {
    // Passing true highlights the first button without moving the camera, which stays where the
    // scene put it.
    if (!FigurePartButtons.empty() && FigurePartButtons[0]) FigurePartButtons[0]->OnSelect(true);
}

void FigurePaintingZoomManager::ReleaseAllOtherButtons(FigurePartButton* selected) {
    for (const auto& button : FigurePartButtons)
        if (button && button.Get() != selected) button->Release();
}

void FigurePaintingZoomManager::ChangeCamPos(int index) {
    // An index without a position is ignored here, yet the button that asked for it is still
    // highlighted.
    if (index < 0 || index >= static_cast<int>(CamPoses.size()) || !CamPoses[index]) return;
    InHeadZoom = false;
    // Index 0 is the overview; each higher index counts as zoomed in.
    IsInZoomMode = index != 0;
    // The list may be shorter than CamPoses; the last plane value is then kept.
    if (DropPaintingGameplayManager* painting = Painting.Get();
        painting && index < static_cast<int>(CameraZPlaneValues.size()))
        painting->CameraZPlaneValue = CameraZPlaneValues[index];
    ff::Camera* camera = Cam.Get();
    if (!camera) return;
    ff::Transform& t = camera->transform();
    const ff::Transform& anchor = CamPoses[index]->transform();
    ff::Tween::Kill(t);
    ff::Tween::Move(t, anchor.position(), CamMovementDuration).SetEase(ff::Ease::InOutSine);
    ff::Tween::Rotate(t, anchor.rotation(), CamRotationDuration).SetEase(ff::Ease::InOutSine);
}

void FigurePaintingZoomManager::ZoomInToHead() {
    DropPaintingGameplayManager* painting = Painting.Get();
    PaintingFigure* figure = painting ? painting->CurrentFigure.Get() : nullptr;
    ff::GameObject* head = figure ? figure->HeadPos.Get() : nullptr;
    ff::Camera* camera = Cam.Get();
    // Checked before any state changes, so a failed call leaves the current view and its flags as
    // they were.
    if (!head || !camera) return;
    InHeadZoom = true;
    IsInZoomMode = true;
    painting->CameraZPlaneValue = CameraZPlaneValueForHeadPos;
    ff::Transform& t = camera->transform();
    ff::Tween::Kill(t);
    // The offset is in world axes and ignores the head's rotation: a head at (0, 2, 0) puts the
    // camera at (0, 1.8, -1.25).
    ff::Tween::Move(t, head->transform().position() + kHeadOffset, CamMovementDuration)
        .SetEase(ff::Ease::InOutSine);
    ff::Tween::Rotate(t, ff::Quaternion::Identity(), CamRotationDuration)
        .SetEase(ff::Ease::InOutSine);
}
