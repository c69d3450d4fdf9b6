/*
 * Moves a loose part between the hand and the tray, and switches the preview's ghosts. Picking up
 * and letting go change the body and colliders, and also set the self-check flag and the edge
 * timer that the per-frame update works from. There, an armed part that has come far enough in
 * asks the stage for a match, and a part left at the near edge is pushed back. Without a stage, a
 * preview or selectability, the update does nothing.
 */
#include "Game/Crafting/MergeableFigurePart.h"

#include <cmath>

#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePose.h"
#include "Game/Meta/SoundManager.h"
#include "Platform/Tween/Tween.h"

namespace {

constexpr float kPushForce = 5000.0f;
constexpr float kPushForward = 2500.0f;
constexpr float kSelfCheckSpeed = 1.75f;
const ff::Vector3 kTrayOffset{0, 0, -3};

}  // namespace

void MergeableFigurePart::Awake() {
    if (!Rb) Rb = gameObject()->GetComponent<ff::RigidBody>();
}

MergeableFigurePart* MergeableFigurePart::Selected() {
    if (ff::RigidBody* body = Rb.Get()) {
        body->SetUseGravity(false);
        body->SetConstraints(ff::RigidBodyConstraints::FreezeRotation);
        // Turning gravity off does not stop a moving body, so its leftover motion is cleared as
        // well.
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
    positionCheck_ = 1.0f;
    ChangeCollidersStatus(false);
    CanCheckSelfMatch = false;
    return this;
}

void MergeableFigurePart::Release(bool isMatchHappen) {
    positionCheck_ = 1.0f;
    if (ff::RigidBody* body = Rb.Get()) {
        body->SetKinematic(false);
        body->SetUseGravity(true);
        body->SetConstraints(ff::RigidBodyConstraints::None);
    }
    ChangeCollidersStatus(true);
    if (!isMatchHappen) CanCheckSelfMatch = true;
}

void MergeableFigurePart::ChangeCollidersStatus(bool isEnable) {
    for (ff::Collider* c : gameObject()->GetComponentsInChildren<ff::Collider>(true))
        c->SetEnabled(isEnable);
    // Enabling the colliders also restores gravity, but disabling them leaves it alone, which is
    // why Selected turns it off itself.
    if (isEnable)
        if (ff::RigidBody* body = Rb.Get()) body->SetUseGravity(true);
}

void MergeableFigurePart::ColliderScaleReset() {
    for (ff::Collider* c : gameObject()->GetComponentsInChildren<ff::Collider>(true)) {
        ff::Transform& t = c->transform();
        // Read before the shrink overwrites it, because the tween needs it as its end value.
        const ff::Vector3 scale = t.localScale();
        t.SetLocalScale({0.1f, 0.1f, 0.1f});
        ff::Tween::Scale(t, scale, 0.5f);
    }
}

void MergeableFigurePart::PushBackTowards(ff::Vector3 from, ff::Vector3 target) {
    ff::RigidBody* body = Rb.Get();
    if (!body) return;
    const ff::Vector3 d = (target + kTrayOffset - from).Normalized();
    body->SetVelocity({});
    body->SetAngularVelocity({});
    // The sideways force follows the direction, the lift is upward even for a lower target, and
    // the forward force is fixed. A direction of (0.6, -0.8, 0) gives (3000, 4000, 2500).
    body->AddForce({kPushForce * d.x, kPushForce * std::fabs(d.y), kPushForward});
}

void MergeableFigurePart::Update() {
    FigurePartsMergingGameplayManager* stage = Stage.Get();
    if (!stage || !stage->MergingPreview || !IsSelectable) return;
    const ff::Vector3 preview = stage->MergingPreview->transform().position();
    const ff::Vector3 position = transform().position();
    if (CanCheckSelfMatch && position.z > preview.z - 4 * stage->MergeDistance) {
        // Disarmed before the check, so one landing asks for a match once and not every frame.
        CanCheckSelfMatch = false;
        // A part that lands while another is dragged waits: connecting now would end that drag.
        if (stage->CurrentMergeableFigurePart) {
            CanCheckSelfMatch = true;
        } else if (!stage->CheckPossibleMergeMatches(this, false)) {
            SoundManager::Play(SoundEffect::PartLand);
            if (ff::RigidBody* body = Rb.Get()) {
                // The further the part is from the tray point, the faster it goes: an offset of
                // (2, -1, 4) gives a velocity of (3.5, 1.75, 7), with y made positive so that it
                // hops.
                ff::Vector3 v = (preview + kTrayOffset - position) * kSelfCheckSpeed;
                v.y = std::fabs(v.y);
                body->SetVelocity(v);
            }
        }
    }
    if (position.z <= FigurePartsMergingGameplayManager::kSelfNearEdgeZ &&
        stage->CurrentMergeableFigurePart != this) {
        // The timer runs only at the edge and keeps its value when the part leaves; a push, a
        // pick-up or a release sets it back to one second.
        if (positionCheck_ > 0) positionCheck_ -= ff::Time::DeltaTime();
        if (positionCheck_ <= 0) {
            PushBackTowards(position, preview);
            positionCheck_ = 1.0f;
            CanCheckSelfMatch = false;
        }
    }
}

void MergingPreview::Show() {
    ff::GameObject* ghosts = PreviewObject.Get();
    if (!ghosts) return;
    for (PreviewModelPart* ghost : ghosts->GetComponentsInChildren<PreviewModelPart>(true)) {
        // A ghost shows only if the platform has a connection point of the same name; without a
        // platform all of them stay hidden.
        bool named = false;
        if (Platform)
            for (const auto& point : Platform->ConnectionPoints)
                named = named || (point && point->name() == ghost->gameObject()->name());
        ghost->gameObject()->SetActive(named);
    }
    ghosts->SetActive(true);
}

void MergingPreview::Hide() {
    if (ff::GameObject* ghosts = PreviewObject.Get())
        for (PreviewModelPart* ghost : ghosts->GetComponentsInChildren<PreviewModelPart>(true))
            ghost->gameObject()->SetActive(false);
}
