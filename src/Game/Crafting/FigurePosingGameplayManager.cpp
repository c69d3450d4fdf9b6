/*
 * Leads the figure through a sequence of poses, each made by pulling a handle to its goal.
 * Initialize picks one sequence and wakes its poses, and CurrentPoseNo tells which one is in play.
 * While the handle moves, RetargetFigure turns its progress into a blend value and passes it with
 * a target to each bone of the same name. A release near the goal snaps the handle and runs
 * CompletePose, which opens the next pose or, after the last, starts the fight phase; a release
 * elsewhere sends the handle back. completing_ shuts out touches from the snap until the next pose
 * is ready.
 */
#include "Game/Crafting/FigurePosingGameplayManager.h"

#include <cmath>

#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Render.h"
#include "Platform/Tween/Tween.h"

namespace {

using ff::GameObject;
using ff::Vector3;
using HapticType = HapticManager::HapticType;

constexpr float kSnapSeconds = 0.25f;
constexpr float kReturnSeconds = 0.5f;
constexpr float kCompleteSeconds = 0.5f;
// Counted from the moment the camera starts to pull back. That move takes 0.5 seconds, so it has
// been still for 0.75 seconds when the phase changes.
constexpr float kPhaseDelaySeconds = 1.25f;
constexpr float kCameraPullBack = 2.0f;
constexpr float kCameraPullSeconds = 0.5f;
constexpr float kMoveHapticRange = 0.25f;
constexpr float kEffectSeconds = 4.0f;

void ShowPosingHand(bool shown) {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (!tutorial || !tutorial->IsInTutorial) return;
    if (ff::GameObject* hand = tutorial->PosingTutorialHand.Get()) hand->SetActive(shown);
}

// An inactive object ends its branch: its children are skipped even if they are active themselves.
// ForEachInTree of the merging stage differs in this.
template <class Visit>
void ForEachActive(GameObject& root, Visit&& visit) {
    if (!root.activeSelf()) return;
    visit(root);
    for (GameObject* child : root.children()) ForEachActive(*child, visit);
}

}  // namespace

// The reference point moves as the handle moves. With start 0, goal 1 and a factor of 1.5, a
// handle at 0.5 gives 1 + 0.5 * 1.5 = 1.75 and a blend of 0.5 / 1.75, about 0.29; at the goal the
// reference is the goal itself and the blend is 1. The figure therefore follows slowly at first
// and faster towards the end.
Vector3 FigurePose::GetHoldObjectTargetPos(bool absolutePos) const {
    const Vector3 goal =
        TargetPosForHoldObject ? TargetPosForHoldObject->transform().position() : Vector3{};
    if (absolutePos || !HoldObject) return goal;
    const Vector3 handle = HoldObject->transform().position();
    return goal + (goal - handle) * FigurePosingGameplayManager::kBlendReferenceFactor;
}

// Projects the value on the line from a to b, so a sideways offset does not count: with a at the
// origin, b (2,0,0) and value (1,3,0) the result is 2 / 4 = 0.5. It is not clamped and goes below
// 0 behind a. The length test prevents a division by zero.
float FigurePosingGameplayManager::InverseLerp(Vector3 a, Vector3 b, Vector3 value) {
    const Vector3 ab = b - a;
    const float length = Vector3::Dot(ab, ab);
    if (length < 1e-12f) return 1.0f;  // the handle is on its goal
    return Vector3::Dot(value - a, ab) / length;
}

// Null stands for "no pose to play". CompletePose uses it to recognise the end of the sequence,
// and the touch handlers stop on it.
FigurePose* FigurePosingGameplayManager::CurrentPose() const {
    if (CurrentPoseNo < 0 || CurrentPoseNo >= static_cast<int>(FigurePoses.size())) return nullptr;
    return FigurePoses[CurrentPoseNo].Get();
}

void FigurePosingGameplayManager::Initialize() {
    NotifyInitialized();
    IsActive = true;
    CurrentPoseNo = 0;
    completing_ = false;
    PosingFigure* figure = CurrentFigure.Get();
    GamePlayManager* game = GamePlayManager::Instance();
    if (figure) {
        if (GameObject* first = FigureFirstPos.Get())
            figure->transform().SetPositionAndRotation(first->transform().position(),
                                                       first->transform().rotation());
        figure->gameObject()->SetActive(true);
        for (const auto& root : figure->RigParents)
            if (root)
                ForEachActive(*root, [](GameObject& o) {
                    // Bones are found later through this component, so objects that lack it get
                    // one. Inactive branches are left out.
                    if (!o.GetComponent<FigureRigPart>()) o.AddComponent<FigureRigPart>();
                });
    }
    // Poses of an earlier run are removed first, or they would remain in the scene beside the new
    // sequence.
    for (const auto& old : FigurePoses)
        if (old) ff::Destroy(old->gameObject());
    FigurePoses.clear();
    const FigureSO* kind = game ? game->CurrentFigureSO : nullptr;
    if (kind && !kind->PoseGroupTemplates.empty()) {
        const auto& chosen = kind->PoseGroupTemplates[static_cast<size_t>(
            ff::Random::Range(0, static_cast<int>(kind->PoseGroupTemplates.size())))];
        GameObject* sequence = chosen->Instantiate(gameObject()->parent());
        GameObject* reference = FirstFigurePosingReferancePos.Get();
        // The posing reference has priority, and the figure's own start place stands in for it.
        if (!reference) reference = FigureFirstPos.Get();
        if (reference)
            sequence->transform().SetPositionAndRotation(reference->transform().position(),
                                                         reference->transform().rotation());
        // The order in which the poses are found in the sequence is the order in which they are
        // played.
        for (FigurePose* pose : sequence->GetComponentsInChildren<FigurePose>(true)) {
            // Woken after the sequence stands at its place, so the start is where it is shown.
            WakePose(*pose);
            pose->gameObject()->SetActive(false);
            FigurePoses.emplace_back(pose);
        }
    }
    // All poses were hidden in the loop above, so the first one is switched on here.
    if (FigurePose* pose = CurrentPose()) {
        pose->gameObject()->SetActive(true);
        ShowGuide(*pose, true);
    }
    SubscribeTouch(&FigurePosingGameplayManager::OnTouchBegan,
                   &FigurePosingGameplayManager::OnTouchMoved,
                   &FigurePosingGameplayManager::OnTouchEnded);
    NextTutorialStep();
}

// Collects the target bones and notes the handle's start. The start is a world position taken
// once, so the pose must already stand at its final place.
void FigurePosingGameplayManager::WakePose(FigurePose& pose) {
    // Waking a pose twice must not list its bones twice.
    pose.FigurePosParts.clear();
    for (const auto& root : pose.RigParents)
        if (root)
            ForEachActive(*root, [&pose](GameObject& o) {
                auto* part = o.GetComponent<FigureRigPart>();
                if (!part) part = o.AddComponent<FigureRigPart>();
                pose.FigurePosParts.emplace_back(part);
            });
    if (pose.HoldObject) pose.HoldObjectStartPos = pose.HoldObject->transform().position();
    // A line that the model brings along is kept; otherwise one is built from the start to the
    // goal.
    if (!pose.GuideLine && pose.HoldObject && pose.TargetPosForHoldObject) {
        GameObject* line = GameObject::Create("GuideLine", pose.gameObject());
        auto* renderer = line->AddComponent<ff::LineRenderer>();
        renderer->SetUseWorldSpace(true);
        renderer->SetPositions({pose.HoldObjectStartPos, pose.GetHoldObjectTargetPos(true)});
        renderer->SetWidth(0.06f, 0.06f);
        renderer->SetColors(ff::Color(1, 0.85f, 0.2f, 0.9f), ff::Color(1, 1, 1, 0.9f));
        GameObject* goal = GameObject::Create("GoalMarker", pose.gameObject());
        goal->transform().SetPosition(pose.GetHoldObjectTargetPos(true));
        goal->transform().SetLocalScale({0.22f, 0.22f, 0.22f});
        goal->AddComponent<ff::MeshRenderer>(ff::Mesh::CreateSphere(0.5f),
                                             ff::Material::CreateUnlit(ff::Color(1, 1, 1, 0.6f)));
        // As a child of the line the marker is shown and hidden together with it by ShowGuide.
        goal->SetParent(line, true);
        pose.GuideLine = line;
    }
}

void FigurePosingGameplayManager::ShowGuide(FigurePose& pose, bool shown) {
    if (GameObject* line = pose.GuideLine.Get()) line->SetActive(shown);
}

// A screen point has no depth, so the drag needs a surface to land on. This plane passes through
// the handle's start and is computed anew on each move, so it follows a camera that turns.
ff::Plane FigurePosingGameplayManager::DragPlane(const FigurePose& pose) const {
    ff::Camera* camera = ff::Camera::main();
    const Vector3 start = pose.HoldObjectStartPos;
    const Vector3 along = pose.GetHoldObjectTargetPos(true) - start;
    Vector3 facing = camera ? -camera->transform().forward() : Vector3{0, 0, -1};
    // The guide line lies in the plane; of such planes, the one most square to the view.
    if (along.Length() > 1e-4f) {
        const Vector3 a = along.Normalized();
        // Removes from the view direction the share that runs along the line, which leaves a
        // normal at right angles to it. With facing (0,0,-1) and a (0,0.6,0.8) the dot product is
        // -0.8 and the result is (0,0.48,-0.36). When the camera looks straight along the line
        // almost nothing remains, and a fixed direction is used.
        facing = facing - a * Vector3::Dot(facing, a);
        if (facing.Length() < 1e-4f) facing = Vector3{0, 0, -1};
    }
    return ff::Plane(facing, start);
}

void FigurePosingGameplayManager::OnTouchBegan(const TovinTools::TouchInput& touch) {
    ff::Camera* camera = ff::Camera::main();
    FigurePose* pose = CurrentPose();
    if (!IsActive || !camera || !pose || completing_) return;
    ff::RaycastHit hit;
    if (!ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit)) return;
    // Only the first object on the ray counts, so a collider in front of the handle keeps it from
    // being picked.
    if (hit.gameObject->name() != "HoldObject") return;
    Haptic(HapticType::MediumImpact);
    ShowGuide(*pose, true);  // the line stays as a guide while the handle is dragged
    // The handle may still be springing back from the last release, and that tween would work
    // against the drag.
    if (pose->HoldObject) ff::Tween::Kill(pose->HoldObject->transform());
    IsHoldObjectSelected = true;
    ShowPosingHand(false);
}

void FigurePosingGameplayManager::OnTouchMoved(const TovinTools::TouchInput& touch) {
    ff::Camera* camera = ff::Camera::main();
    FigurePose* pose = CurrentPose();
    if (!IsActive || !IsHoldObjectSelected || !camera || !pose || !pose->HoldObject) return;
    const ff::Ray ray = camera->ScreenPointToRay(touch.ScreenPosition);
    float enter = 0;
    if (DragPlane(*pose).Raycast(ray, enter)) {
        ff::Transform& handle = pose->HoldObject->transform();
        const Vector3 old = handle.position();
        // Moves the handle by a share of the gap, so it trails the finger smoothly. At speed 10 a
        // frame of 0.02 seconds closes 0.2 of the gap; a frame of 0.2 seconds would give 2, and
        // the limit of 1 stops the handle from shooting past the finger.
        const float step = std::min(1.0f, HoldObjectMovementSpeed * ff::Time::DeltaTime());
        handle.SetPosition(old + (ray.GetPoint(enter) - old) * step);
    }
    Haptic(HapticType::LightImpact, kMoveHapticRange);
    RetargetFigure();
}

// Sets the goals of the bones from the handle's present position; it is called for each drag move
// and for each step of the way back. Target and bone are matched by object name, and a bone
// without a namesake gets the blend but keeps its former target.
void FigurePosingGameplayManager::RetargetFigure() {
    FigurePose* pose = CurrentPose();
    PosingFigure* figure = CurrentFigure.Get();
    if (!pose || !figure || !pose->HoldObject) return;
    // The moving reference is used here, not the goal itself, so the blend does not grow evenly
    // with the distance.
    const float blend = InverseLerp(pose->HoldObjectStartPos, pose->GetHoldObjectTargetPos(false),
                                    pose->HoldObject->transform().position());
    for (FigureRigPart* bone : figure->gameObject()->GetComponentsInChildren<FigureRigPart>()) {
        bone->TargetLerpValue = blend;
        for (const auto& target : pose->FigurePosParts)
            if (target && target->gameObject()->name() == bone->gameObject()->name()) {
                bone->TargetPos = target->gameObject();
                break;
            }
    }
}

void FigurePosingGameplayManager::OnTouchEnded(const TovinTools::TouchInput&) {
    FigurePose* pose = CurrentPose();
    if (!IsActive || !pose || pose->IsPassed || completing_) return;
    CheckIfSelectedHoldObjectReachedToTarget();
}

void FigurePosingGameplayManager::CheckIfSelectedHoldObjectReachedToTarget() {
    FigurePose* pose = CurrentPose();
    if (!pose || !pose->HoldObject || completing_) return;
    Haptic(HapticType::MediumImpact);
    ff::Transform& handle = pose->HoldObject->transform();
    const Vector3 goal = pose->GetHoldObjectTargetPos(true);
    // The callbacks run later, when the pose or the stage may be gone, so they hold handles and
    // test them.
    ff::Handle<FigurePose> held = pose;
    ff::Handle<FigurePosingGameplayManager> self = this;
    if (Vector3::Distance(handle.position(), goal) < kReachDistance) {
        // One completion per pose, however many releases follow.
        completing_ = true;
        ff::Tween::Kill(handle);
        ff::Tween::Move(handle, goal, kSnapSeconds).OnComplete([self, held] {
            ShowPosingHand(false);
            if (self && held) self->StartRoutine(self->CompletePose(held));
        });
    } else {
        ff::Tween::Kill(handle);
        ff::Tween::Move(handle, pose->HoldObjectStartPos, kReturnSeconds)
            .SetEase(ff::Ease::OutBack)
            .OnUpdate([self] {
                // The figure is updated on the way back too, otherwise it would stay in the
                // half-reached pose while the handle returns.
                if (self) self->RetargetFigure();
            })
            .OnComplete([self, held] {
                if (self && held) self->ShowGuide(*held, true);
                ShowPosingHand(true);
            });
    }
    // From here on moves no longer drag the handle until it is picked again.
    IsHoldObjectSelected = false;
}

// Runs once the handle rests on the goal. Touches stay shut out by completing_ during the first
// wait, so the pose cannot be grabbed while it is being closed.
ff::Routine FigurePosingGameplayManager::CompletePose(ff::Handle<FigurePose> pose) {
    SoundManager::Play(SoundEffect::PoseLock);
    Haptic(HapticType::MediumImpact);
    if (pose->HoldObject) pose->HoldObject->SetActive(false);
    ShowGuide(*pose, false);
    if (GoalParticleTemplate) {
        GameObject* effect = GoalParticleTemplate->Instantiate(
            gameObject()->parent(), pose->GetHoldObjectTargetPos(true), ff::Quaternion::Identity());
        DestroyLater(effect, kEffectSeconds);
    }
    if (PosingFigure* figure = CurrentFigure.Get())
        for (FigureRigPart* bone : figure->gameObject()->GetComponentsInChildren<FigureRigPart>())
            bone->Initialize();
    co_await ff::WaitForSeconds{kCompleteSeconds};
    // The pose may have been destroyed during the wait.
    if (!pose) co_return;
    pose->gameObject()->SetActive(false);
    pose->IsPassed = true;
    // The index moves on and the lock opens with no wait between them, so a touch meets either the
    // old pose still locked or the next one.
    ++CurrentPoseNo;
    completing_ = false;
    if (FigurePose* next = CurrentPose()) {
        next->gameObject()->SetActive(true);
        ShowGuide(*next, true);
        NextTutorialStep();
        co_return;
    }
    NextTutorialStep();
    // After the last pose this shuts out touches while the camera pulls back and the delay runs.
    IsActive = false;
    if (ff::Camera* camera = ff::Camera::main()) {
        ff::Transform& t = camera->transform();
        ff::Tween::Kill(t);
        // The camera goes straight back against its view direction, so it keeps looking the same
        // way and shows more of the scene.
        ff::Tween::Move(t, t.position() - t.forward() * kCameraPullBack, kCameraPullSeconds);
    }
    co_await ff::WaitForSeconds{kPhaseDelaySeconds};
    if (GamePlayManager* game = GamePlayManager::Instance())
        game->ChangeGamePhase(GamePhaseNo::Fight);
}
