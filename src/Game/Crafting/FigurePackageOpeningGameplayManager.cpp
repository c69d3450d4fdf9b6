/*
 * Lets the player scrub a package's opening animation by swiping, then hands the figure inside to
 * the merging stage. The first sideways move fixes the opening side; later moves set the
 * animator's speed parameter, forward towards that side and backward away from it, and lifting the
 * finger sets it to zero. FigurePackageCompleted acts only once the package's IsOpened is set: it
 * drops the package, moves the camera and starts a delayed routine that wakes the merging stage.
 */
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"

#include <cmath>

#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace {

using ff::GameObject;
constexpr const char* kSpeed = "SpeedMultiplier";
// Also the delay before merging starts, so the package has finished dropping by then.
constexpr float kDropSeconds = 0.7f;
constexpr float kFovSeconds = 0.75f;
constexpr float kCameraSeconds = 1.0f;
constexpr float kHapticRange = 0.15f;
constexpr float kHalfSpeed = 0.5f;

void SetActive(const ff::Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void FigurePackageOpeningGameplayManager::Initialize() {
    NotifyInitialized();
    if (FigurePackage* package = CurrentFigurePackage.Get()) {
        package->Opening = this;
        if (ff::Animator* animator = package->Animator.Get()) {
            // The parameter starts at 0, so the animation waits for a swipe, while the animator's
            // own speed stays at 1.
            animator->SetFloat(kSpeed, 0);
            animator->SetSpeed(1);
        }
        SetActive(package->BackgroundGlowParticleObject, true);
    }
    SubscribeTouch<FigurePackageOpeningGameplayManager>(
        nullptr, &FigurePackageOpeningGameplayManager::OnTouchMoved,
        &FigurePackageOpeningGameplayManager::OnTouchEnded);
    SetActive(UIPanel, true);
}

// A purely vertical move has no side and leaves the direction at None, so a later move can still
// choose.
void FigurePackageOpeningGameplayManager::ChooseSide(ff::Vector2 delta) {
    FigurePackage* package = CurrentFigurePackage.Get();
    if (delta.x == 0 || !package) return;
    const bool right = delta.x > 0;
    SetActive(package->RightParticleGroup, right);
    SetActive(package->OpenRightObject, right);
    SetActive(package->LeftParticleGroup, !right);
    SetActive(package->OpenLeftObject, !right);
    OpeningDirection = right ? OpeningDirections::Right : OpeningDirections::Left;
}

// The speed depends on the angle of the move, not its length. Opening to the right, a move of (30,
// 40) gives 0.5 * 30 / 50 = 0.3, and (-30, 40) gives -0.3; a level swipe gives the full 0.5. Moves
// no longer than kMinimumMove give 0.
float FigurePackageOpeningGameplayManager::OpeningSpeedFor(ff::Vector2 delta,
                                                           float normalizedTime) const {
    if (delta.Length() <= kMinimumMove) return 0;
    float s = 0;
    if (OpeningDirection == OpeningDirections::Right)
        s = delta.x > 0 ? 1.0f : (delta.x < 0 ? -1.0f : 0.0f);
    else if (OpeningDirection == OpeningDirections::Left)
        s = delta.x < 0 ? 1.0f : (delta.x > 0 ? -1.0f : 0.0f);
    // Keeps the scrubbed animation inside its clip.
    if (normalizedTime <= -0.1f)
        s = 1;
    else if (normalizedTime >= 1.1f)
        s = -1;
    return s * std::fabs(kHalfSpeed * (delta.x / delta.Length()));
}

// Bridges short pauses: for up to kStillSeconds after the last real move that move is returned
// again, so one frame without movement does not stop the animation. After that the tiny delta
// itself is returned, which OpeningSpeedFor turns into 0. Unscaled time keeps this independent of
// the game's time scale.
ff::Vector2 FigurePackageOpeningGameplayManager::MovementOf(const TovinTools::TouchInput& touch) {
    const ff::Vector2 delta = touch.DeltaScreenPosition;
    if (delta.Length() > kMinimumMove) {
        lastMove_ = delta;
        stillSeconds_ = 0;
        return delta;
    }
    stillSeconds_ += ff::Time::UnscaledDeltaTime();
    return stillSeconds_ <= kStillSeconds ? lastMove_ : delta;
}

void FigurePackageOpeningGameplayManager::OnTouchMoved(const TovinTools::TouchInput& touch) {
    FigurePackage* package = CurrentFigurePackage.Get();
    if (!package) return;
    const ff::Vector2 delta = MovementOf(touch);
    // The move that chooses the side does not scrub yet; the animation follows from the next call
    // on.
    if (OpeningDirection == OpeningDirections::None) {
        if (delta.Length() > kMinimumMove) ChooseSide(delta);
        return;
    }
    // Once the package is open, swipes no longer change the speed.
    if (package->IsOpened) return;
    ff::Animator* animator = package->Animator.Get();
    if (!animator) return;
    const float speed =
        OpeningSpeedFor(delta, animator->GetCurrentAnimatorStateInfo().normalizedTime);
    const bool forward = (OpeningDirection == OpeningDirections::Right && delta.x > 0) ||
                         (OpeningDirection == OpeningDirections::Left && delta.x < 0);
    if (forward && delta.Length() > kMinimumMove)
        Haptic(HapticManager::HapticType::LightImpact, kHapticRange);
    animator->SetFloat(kSpeed, speed);
}

void FigurePackageOpeningGameplayManager::OnTouchEnded(const TovinTools::TouchInput&) {
    // Being past the limit keeps MovementOf from replaying this touch's last move when the next
    // one begins.
    stillSeconds_ = kStillSeconds * 2;  // the next touch starts still
    if (FigurePackage* package = CurrentFigurePackage.Get())
        if (ff::Animator* animator = package->Animator.Get()) animator->SetFloat(kSpeed, 0);
}

void FigurePackageOpeningGameplayManager::FigurePackageCompleted() {
    FigurePackage* package = CurrentFigurePackage.Get();
    if (!package || !package->IsOpened) return;
    if (CurrencyManager* currency = CurrencyManager::Instance()) currency->HideMainCurrencyGroup();
    SoundManager::Play(SoundEffect::PackageTear);
    SetActive(package->BackgroundGlowParticleObject, false);
    SetActive(PackageOpeningBackground, false);
    SetActive(UIPanel, false);
    // The swipe no longer drives the animation, so it plays on at normal speed.
    if (ff::Animator* animator = package->Animator.Get()) animator->SetFloat(kSpeed, 1);
    ff::Transform& t = package->transform();
    ff::Tween::Kill(t);
    if (GameObject* drop = PakcageDroppingPos.Get()) {
        ff::Tween::Rotate(t, drop->transform().rotation(), kDropSeconds);
        ff::Tween::Move(t, drop->transform().position(), kDropSeconds).SetEase(ff::Ease::InOutSine);
    }
    // Started before the camera is looked up, so merging begins even when there is no camera to
    // move.
    StartRoutine(StartMergingLater(package));

    ff::Camera* camera = this->Camera.Get();
    if (!camera) return;
    ff::Transform& c = camera->transform();
    ff::Tween::Kill(c);
    for (ff::Camera* each : camera->GetComponentsInChildren<ff::Camera>(true))
        if (each->fieldOfView() != MergingCameraFov) {
            // The field of view is tweened on the camera and the motion on its transform, so each
            // needs its own Kill.
            ff::Tween::Kill(each);
            ff::Tween::FieldOfView(*each, MergingCameraFov, kFovSeconds);
        }
    // The camera takes 1 s but merging starts after 0.7 s, so its last 0.3 s of travel overlap the
    // new stage.
    if (GameObject* anchor = CameraDroppingPos.Get()) {
        ff::Tween::Rotate(c, anchor->transform().rotation(), kCameraSeconds)
            .SetEase(ff::Ease::InOutSine);
        ff::Tween::Move(c, anchor->transform().position(), kCameraSeconds)
            .SetEase(ff::Ease::InOutSine);
    }
}

// Takes a handle rather than a pointer, so a package destroyed during the wait reads as empty and
// the routine stops.
ff::Routine FigurePackageOpeningGameplayManager::StartMergingLater(
    ff::Handle<FigurePackage> package) {
    co_await ff::WaitForSeconds{kDropSeconds};
    FigurePartsMergingGameplayManager* merging = Merging.Get();
    if (!merging || !package) co_return;
    merging->gameObject()->SetActive(true);
    merging->Initialize();
    merging->CurrentFigure = package->MergeableFigure;
    if (MergingFigure* figure = package->MergeableFigure.Get()) {
        figure->gameObject()->SetActive(true);
        // Start positions are read only now, after the drop has ended, so they are the places
        // where the parts came to rest.
        for (const auto& part : merging->MergeableFigureParts)
            if (part) part->startPos = part->transform().position();
    }
}
