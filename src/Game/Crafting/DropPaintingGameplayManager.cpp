/*
 * Runs the painting stage from the touch on a pot to the hand-over to posing. A touch that hits a
 * pot loads its colour into the drop, moves carry the drop and highlight what lies under the aim
 * point, and the release paints the part there with its connected ones. A move without a drop
 * turns the figure while IsFigureCanRotate is set. Painting records the colour on the part and
 * starts a growing sphere on its surface. CompletePainting ends the stage once and starts the
 * routine that builds the posing model. Initialize must run first, as it subscribes the touch
 * handlers.
 */
#include "Game/Crafting/DropPaintingGameplayManager.h"

#include <algorithm>

#include "Game/Crafting/FigurePaintingZoomManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace {

using ff::GameObject;
using ff::Vector3;
using HapticType = HapticManager::HapticType;

constexpr float kDropScale = 1.0f;
constexpr float kDropScaleInZoom = 0.5f;
constexpr float kDropGrowSeconds = 0.2f;
constexpr float kPainterScale = 0.5f;
constexpr float kPainterRadius = 0.25f;
// Lower limit for a flood's growth speed; a part configured with 0 would otherwise get a sphere
// that never grows.
constexpr float kMinimumGrowth = 0.02f;
constexpr float kSplashSeconds = 4.0f;
// The unit of the drop's offset is the screen height divided by this: 1920 pixels give 128.
constexpr float kScreenHeightShare = 15.0f;
constexpr float kReferenceScreenWidth = 1080.0f;  // pixels
constexpr float kReferenceFrameSeconds = 1.0f / 60.0f;

// Without a zoom manager the stage counts as not zoomed, so callers use the normal drop size,
// offset and connected parts.
bool InZoomMode() {
    FigurePaintingZoomManager* zoom = FigurePaintingZoomManager::Instance();
    return zoom && zoom->IsInZoomMode;
}

}  // namespace

void DropPaintingGameplayManager::Initialize() {
    NotifyInitialized();
    // Measured once, replacing the default of 200; AimPoint keeps using this height if the screen
    // size changes later.
    ColorDropYScreeOffset = static_cast<float>(ff::Screen::Height()) / kScreenHeightShare;
    NextTutorialStep();
    if (PaintingFigure* figure = CurrentFigure.Get())
        if (GameObject* head = figure->HeadPos.Get()) {
            // A fixed copy: the head zoom must not turn with the turntable.
            GameObject* fixed = GameObject::Create("HeadZoomTarget", gameObject()->parent());
            // The copy is a sibling of this manager's object and takes only the head's position,
            // not its rotation.
            fixed->transform().SetPosition(head->transform().position());
            figure->HeadPos = fixed;
        }
    SubscribeTouch(&DropPaintingGameplayManager::OnTouchBegan,
                   &DropPaintingGameplayManager::OnTouchMoved,
                   &DropPaintingGameplayManager::OnTouchEnded);
    if (GameObject* ui = UIGroup.Get()) ui->SetActive(true);
}

// With a unit of 128 pixels the aim lies 128 * 1.75 = 224 pixels above the finger, or 128 * 2 =
// 256 in zoom. Moves and the release both use it, so they test the same spot for the same finger
// position.
ff::Vector2 DropPaintingGameplayManager::AimPoint(ff::Vector2 touch) const {
    const float m = InZoomMode() ? kColorDropOffsetWhenInZoom : kColorDropOffset;
    return {touch.x, touch.y + ColorDropYScreeOffset * m};
}

// Whoever disables the colliders must enable them again, or PartUnder finds no part of the figure.
void DropPaintingGameplayManager::SetFigureColliders(bool enabled) {
    if (PaintingFigure* figure = CurrentFigure.Get())
        for (ff::Collider* c : figure->gameObject()->GetComponentsInChildren<ff::Collider>(true))
            c->SetEnabled(enabled);
}

void DropPaintingGameplayManager::HideAllHighlights() {
    if (PaintingFigure* figure = CurrentFigure.Get())
        for (const auto& part : figure->PaintableParts)
            if (part) part->HideHighlight();
    // With the flag cleared, OnTouchMoved skips this walk over the parts until something lights up
    // again.
    isAnAreaHighlighted_ = false;
}

// Returns null without a camera, on a miss, or when the object hit is not a paintable part.
// `point` is also written for a hit that returns null, so use it only with a non-null result.
PaintableFigurePart* DropPaintingGameplayManager::PartUnder(ff::Vector2 screen,
                                                            Vector3& point) const {
    ff::Camera* camera = ff::Camera::main();
    ff::RaycastHit hit;
    if (!camera || !ff::Physics::Raycast(camera->ScreenPointToRay(screen), hit)) return nullptr;
    point = hit.point;
    return hit.gameObject->GetComponent<PaintableFigurePart>();
}

void DropPaintingGameplayManager::OnTouchBegan(const TovinTools::TouchInput& touch) {
    GamePlayManager* game = GamePlayManager::Instance();
    ff::Camera* camera = ff::Camera::main();
    if (!game || !game->GameState || completed_ || !camera || !ColorDrop) return;
    // A press on the turn strip turns the figure: the strip lies over pots, which the ray
    // behind it would otherwise pick (the strip's press is seen before the stage's touch).
    if (IsFigureCanRotate) return;
    // Only pots can be hit: the figure must not cover a pot under the finger.
    SetFigureColliders(false);
    ff::RaycastHit hit;
    const bool hitSomething =
        ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit);
    // Restored before the early returns below, since a touch that misses the pots would otherwise
    // leave the figure unhittable.
    SetFigureColliders(true);
    if (!hitSomething) return;
    auto* pot = hit.gameObject->GetComponent<ColorDropPalette>();
    if (!pot) return;
    Haptic(HapticType::MediumImpact);
    SoundManager::Play(SoundEffect::Tap);
    pot->Selected();
    ff::Transform& drop = ColorDrop->transform();
    drop.SetPosition(hit.point);
    movementPos_ = hit.point;
    IsColorSelected = true;
    // A growth tween left from a quick earlier pick would go on writing the scale, so it ends
    // before the drop shrinks to zero and grows again.
    ff::Tween::Kill(drop);
    drop.SetLocalScale({0, 0, 0});
    // The target size is chosen at pick-up, 1 normally and 0.5 in zoom; OutBack overshoots it
    // slightly before settling.
    ff::Tween::Scale(drop, InZoomMode() ? kDropScaleInZoom : kDropScale, kDropGrowSeconds)
        .SetEase(ff::Ease::OutBack);
    ColorDrop->Fill(pot->Color);
    ColorDrop->gameObject()->SetActive(true);
    // Advances only while the painting hand is showing, so later picks do not skip tutorial steps.
    if (TutorialHandShown(&TutorialManager::PaintingTutorialHand)) NextTutorialStep();
}

void DropPaintingGameplayManager::OnTouchMoved(const TovinTools::TouchInput& touch) {
    ff::Camera* camera = ff::Camera::main();
    if (!camera) return;
    if (IsColorSelected && ColorDrop) {
        const ff::Vector2 aim = AimPoint(touch.ScreenPosition);
        movementPos_ = camera->ScreenToWorldPoint({aim.x, aim.y, CameraZPlaneValue});
        ff::Transform& drop = ColorDrop->transform();
        // At the default speed of 10 and a frame of 1/60 s the drop covers at most 0.17 units per
        // call, so it can trail a fast finger. The ray below starts from the aim point, not from
        // the drop.
        drop.SetPosition(Vector3::MoveTowards(drop.position(), movementPos_,
                                              MovementSpeed * ff::Time::DeltaTime()));
        Vector3 point;
        PaintableFigurePart* part = PartUnder(aim, point);
        if (part && CurrentFigure) {
            // Clearing comes before lighting: the connected parts are among those cleared here, so
            // the reverse order would put them out again.
            for (const auto& other : CurrentFigure->PaintableParts)
                if (other && other.Get() != part) other->HideHighlight();
            part->ShowHighlight();
            if (!InZoomMode())
                for (const auto& connected : part->ConnectedParts)
                    if (connected) connected->ShowHighlight();
            isAnAreaHighlighted_ = true;
        } else if (isAnAreaHighlighted_) {
            HideAllHighlights();
        }
        // Returning here keeps the turntable still while a drop is carried, even if
        // IsFigureCanRotate is set.
        return;
    }
    if (IsFigureCanRotate)
        if (GameObject* turntable = FigureRotationGroup.Get())
            turntable->transform().Rotate({0, TurnFor(touch.DeltaScreenPosition.x), 0});
}

// At the default speed of 50, a finger going 108 pixels right on a 1080 wide screen gives 50 *
// -108 / 60 = -90 degrees, and 54 pixels on a 540 wide screen give the same. The lower limit of 1
// avoids dividing by a zero width.
float DropPaintingGameplayManager::TurnFor(float deltaX) const {
    // The speed was tuned as pixels times frame time on the 1080-wide reference screen at 60
    // frames a second; taken as a share of the width times the reference frame, the figure
    // turns by how far the finger went, whatever the frame rate or the screen.
    const float width = static_cast<float>(std::max(1, ff::Screen::Width()));
    return FigureRotationSpeed * -(deltaX / width * kReferenceScreenWidth) * kReferenceFrameSeconds;
}

void DropPaintingGameplayManager::OnTouchEnded(const TovinTools::TouchInput& touch) {
    // The clean-up runs for touches with and without a drop, so no highlight outlives the touch.
    HideAllHighlights();
    for (const auto& pot : ColorDropPalettes)
        if (pot)
            if (auto* c = pot->gameObject()->GetComponent<ff::Collider>()) c->SetEnabled(true);
    SetFigureColliders(true);
    if (!IsColorSelected) return;
    // The carry ends before the hit test, so releasing over empty space just discards the colour.
    IsColorSelected = false;
    if (ColorDrop) ColorDrop->gameObject()->SetActive(false);
    if (completed_) return;  // paint now would never be saved
    Vector3 point;
    PaintableFigurePart* part = PartUnder(AimPoint(touch.ScreenPosition), point);
    if (!part) return;
    SoundManager::Play(SoundEffect::ColorDrop);
    Haptic(HapticType::MediumImpact);
    const auto& group = InZoomMode() ? part->ConnectedPartsForInZoomMode : part->ConnectedParts;
    // Walking a copy keeps the loop valid even if painting changes the part's own list.
    const std::vector<ff::Handle<PaintableFigurePart>> together = group;
    // Connected parts flood from the same impact point but without the effect, so one release
    // makes one splash.
    for (const auto& other : together)
        if (other) PaintTargetObjectToCurrentColor(other.Get(), point, std::nullopt, false, false);
    Haptic(HapticType::LightImpact);
    PaintTargetObjectToCurrentColor(part, point, std::nullopt, true, false);
}

// Without a targetColor the drop's colour is used, or white when there is no drop. Unless
// `absolute` is set, a part can pass the paint on to its PaintTargetPartInsteadOfThis. That link
// is followed one step only; saving, flooding and the eye check then work on the replacement,
// while the flood still starts at the given point.
void DropPaintingGameplayManager::PaintTargetObjectToCurrentColor(
    PaintableFigurePart* paintable, Vector3 paintStartPos, std::optional<ff::Color> targetColor,
    bool withParticleEffect, bool absolute) {
    if (!paintable) return;
    PaintableFigurePart* part = paintable;
    if (!absolute && paintable->PaintTargetPartInsteadOfThis)
        part = paintable->PaintTargetPartInsteadOfThis.Get();
    const ff::Color color =
        targetColor ? *targetColor : (ColorDrop ? ColorDrop->CurrentColor : ff::Color::White());
    if (withParticleEffect) SpawnPaintSplashParticle(color, paintStartPos);
    // Saved before the surface is looked up, so a part without a PaintableTexture still records
    // its colour.
    part->SavePainting(color);

    // Earlier floods of this part stop, so the new colour is the one that spreads.
    auto& running = painters_[part];
    for (const auto& old : running)
        if (old) ff::Destroy(old->gameObject());
    running.clear();
    if (ff::PaintableSurface* surface = part->PaintableTexture.Get()) {
        part->PrepareForPaint();
        // Parented to the turntable, so the sphere turns with the figure while it grows.
        GameObject* holder = GameObject::Create("PaintSphere", FigureRotationGroup.Get());
        holder->transform().SetPosition(paintStartPos);
        holder->transform().SetLocalScale({kPainterScale, kPainterScale, kPainterScale});
        auto* painter = holder->AddComponent<ff::SpherePainter>();
        painter->SetRadius(kPainterRadius);
        painter->SetColor(color);
        painter->AddTarget(surface);
        // The raised speed is written back to the part: 0 becomes 0.02, while 0.5 stays as it is.
        part->PaintSphereScaleIncreaseSpeed =
            std::max(part->PaintSphereScaleIncreaseSpeed, kMinimumGrowth);
        painter->SetGrowth(part->PaintSphereTargetScale, part->PaintSphereScaleIncreaseSpeed);
        painter->PaintNow();
        running.push_back(painter);
    }

    if (!part->PaintEyes || !CurrentFigure) return;
    const std::pair<ff::Handle<PaintableFigurePart>, ff::Color> eyes[] = {
        {CurrentFigure->BlackEyePart, ff::Color(0, 0, 0, 1)},
        {CurrentFigure->WhiteEyePart, ff::Color(1, 1, 1, 1)},
        {CurrentFigure->EyeColorPart, ff::Color(0.5f, 0.5f, 0.5f, 1)},
    };
    // Each eye part floods from its own position in its fixed colour. Passing `absolute` keeps
    // that paint from being redirected, and skipping `part` keeps an eye part from repainting
    // itself over the colour just applied.
    for (const auto& [eye, eyeColor] : eyes)
        if (eye && eye.Get() != part)
            PaintTargetObjectToCurrentColor(eye.Get(), eye->transform().position(), eyeColor, false,
                                            true);
}

// The prefab's own rotation is handed over because the call sets position and rotation explicitly.
// The extra particles are left out during the head zoom.
void DropPaintingGameplayManager::SpawnPaintSplashParticle(ff::Color color, Vector3 spawnPos) {
    if (!PaintSplashParticleTemplate) return;
    GameObject* effect = PaintSplashParticleTemplate->Instantiate(
        gameObject()->parent(), spawnPos,
        PaintSplashParticleTemplate->Prototype()
            ? PaintSplashParticleTemplate->Prototype()->transform().rotation()
            : ff::Quaternion::Identity());
    FigurePaintingZoomManager* zoom = FigurePaintingZoomManager::Instance();
    if (auto* splash = effect->GetComponent<PaintSplashParticle>())
        splash->ChangeParticleColor(color, !(zoom && zoom->InHeadZoom));
    DestroyLater(effect, kSplashSeconds);
}

// Without a figure nothing is marked completed, so a later call can still finish the stage. Once
// the flag is set, further calls return at once and OnTouchBegan picks up no more drops.
void DropPaintingGameplayManager::CompletePainting() {
    if (completed_ || !CurrentFigure) return;
    completed_ = true;
    IsColorSelected = false;
    IsFigureCanRotate = false;
    if (ColorDrop) ColorDrop->gameObject()->SetActive(false);
    CurrentFigure->SavePaintingsForPaintableParts();
    if (GameObject* ui = UIGroup.Get()) ui->SetActive(false);
    if (GameObject* cams = CamGroup.Get()) cams->SetActive(false);
    StartRoutine(FinishPainting());
}

ff::Routine DropPaintingGameplayManager::FinishPainting() {
    FigurePaintingZoomManager* zoom = FigurePaintingZoomManager::Instance();
    if (zoom && zoom->IsInZoomMode) {
        zoom->ChangeCamPos(0);
        // The wait equals the zoom-out's duration, so the posing model appears only after the
        // camera has had time to return.
        co_await ff::WaitForSeconds{zoom->CamMovementDuration};
    }
    // Fetched after the wait, since these objects may have changed or gone in the meantime.
    GamePlayManager* game = GamePlayManager::Instance();
    PaintingFigure* figure = CurrentFigure.Get();
    FigurePosingGameplayManager* posing = Posing.Get();
    // Everything the hand-over needs is checked before anything is changed, so a failure leaves
    // the platform and the phase as they were.
    if (!game || !figure || !posing || !game->CurrentFigureSO ||
        !game->CurrentFigureSO->PosingFigure) {
        ff::Debug::LogError("Painting: no posing model to hand the figure to");
        co_return;
    }
    if (GameObject* platform = FigurePlatfromObject.Get())
        platform->SetParent(figure->gameObject(), true);
    GameObject* model =
        game->CurrentFigureSO->PosingFigure->Instantiate(posing->gameObject()->parent());
    if (GameObject* first = posing->FigureFirstPos.Get())
        model->transform().SetPositionAndRotation(first->transform().position(),
                                                  first->transform().rotation());
    auto* posingFigure = model->GetComponent<PosingFigure>();
    // The posing stage gets its figure, initialized with the current ID, before the phase changes,
    // so the new phase does not begin without it.
    posing->CurrentFigure = posingFigure;
    if (posingFigure) posingFigure->Initialize(game->CurrentFigureID);
    game->ChangeGamePhase(GamePhaseNo::Posing);
}
