/*
 * Runs the stage in which loose parts are dragged together into one figure. A touch picks a part,
 * moves tween it over the drag surface, and the release hands it to CheckPossibleMergeMatches,
 * which either starts a Snap flight into a slot or throws the part. A join does not attach the
 * child object itself: the child is hidden and the object of the same name in the parent's
 * AllPartsParent tree is shown, so object names link parts, connection points and slots. Once the
 * platform's ConnectedParts holds the rest of the list, MergeCompleted builds the painting model
 * and changes the phase.
 */
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"

#include <algorithm>
#include <cmath>

#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackage.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Crafting/PaintingFigure.h"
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

constexpr float kDragStepSeconds = 0.1f;
constexpr float kThrowScale = 100.0f;
// A throw up to this length is used as it is; a longer one is set to kThrowLength. A last step of
// 0.5 units gives 0.5 * 100 = 50 and stays 50, while 2 units give 200 and become 100.
constexpr float kThrowLimit = 90.0f;
constexpr float kThrowLength = 100.0f;
constexpr float kArrivedDistance = 0.1f;
constexpr float kArrivedDegrees = 0.4f;
constexpr float kEffectDistance = 0.4f;
constexpr float kFlySpeed = 8.0f;
// Fraction of the remaining turn closed per second of frame time. At 60 frames a second that is 16
// / 60, about 0.27 a frame, so a 90 degree turn needs about 18 frames to fall under
// kArrivedDegrees.
constexpr float kTurnRate = 16.0f;
constexpr float kEffectSeconds = 10.0f;
const char* kPlatformName = "FigurePlatform";

// Every object of the tree, depth-first, inactive ones included.
template <class Visit>
void ForEachInTree(GameObject& root, Visit&& visit) {
    visit(root);
    for (GameObject* child : root.children()) ForEachInTree(*child, visit);
}

// Keeps the order of the list and skips what is already there. The completion test compares list
// sizes, so a duplicate entry would falsify the count.
template <class T>
void AppendUnique(std::vector<ff::Handle<T>>& list, const ff::Handle<T>& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool OnScreen(const GameObject& object) {
    ff::Camera* camera = ff::Camera::main();
    if (!camera) return false;
    const Vector3 v = camera->WorldToViewportPoint(object.transform().position());
    // The depth test is needed because a point behind the camera can still project into the 0..1
    // square. Only the object's origin is tested, so a part that is half visible may count as out
    // of view.
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

}  // namespace

void FigurePartsMergingGameplayManager::Initialize() {
    NotifyInitialized();
    if (FigurePackage* package = OpenedPackage.Get()) package->MoveToYUp(1.0f);
    SubscribeTouch(&FigurePartsMergingGameplayManager::OnTouchBegan,
                   &FigurePartsMergingGameplayManager::OnTouchMoved,
                   &FigurePartsMergingGameplayManager::OnTouchEnded);
    if (GameObject* panel = UIPanel.Get()) panel->SetActive(true);
    // Inside the class the member MergingPreview hides the type of that name, so the type needs
    // the leading "::".
    if (::MergingPreview* preview = MergingPreview.Get()) preview->Show();
    // Each part gets a way back to this stage before the first touch can reach it.
    for (const auto& part : MergeableFigureParts)
        if (part) part->Stage = this;
    NextTutorialStep();
}

void FigurePartsMergingGameplayManager::ChangeLayerOfTargetObject(GameObject& target,
                                                                  const std::string& layerName) {
    const int layer = ff::Layers::NameToLayer(layerName);
    // A name that yields a negative layer leaves the object on its present layer.
    if (layer >= 0) target.SetLayerRecursively(layer);
}

// Falls back to the origin when there is no preview, so callers that need the real place must test
// MergingPreview themselves, as FindPartner does.
Vector3 FigurePartsMergingGameplayManager::PreviewPosition() const {
    return MergingPreview ? MergingPreview->transform().position() : Vector3{};
}

// Finds the platform by object name in MergeableFigureParts, so it has to be an entry of that
// list. The completion count relies on this too.
MergeableFigurePart* FigurePartsMergingGameplayManager::PlatformPart() const {
    for (const auto& part : MergeableFigureParts)
        if (part && part->gameObject()->name() == kPlatformName) return part.Get();
    return nullptr;
}

void FigurePartsMergingGameplayManager::OnTouchBegan(const TovinTools::TouchInput& touch) {
    GamePlayManager* game = GamePlayManager::Instance();
    ff::Camera* camera = ff::Camera::main();
    // A part that is still held blocks a second pick, so one drag must end in
    // CheckPossibleMergeMatches before the next can begin.
    if (!game || !game->GameState || !IsActive || !camera || CurrentMergeableFigurePart) return;
    ff::RaycastHit hit;
    if (!ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit)) return;
    // The collider that was hit may sit on a child object, so the part is searched upwards from
    // it.
    auto* part = hit.gameObject->GetComponentInParent<MergeableFigurePart>();
    if (!part || !part->IsSelectable) return;
    if (GameObject* info = InfoText.Get()) info->SetActive(false);
    Haptic(HapticType::LightImpact);
    CurrentMergeableFigurePart = part->Selected();
    part->gameObject()->SetParent(gameObject()->parent(), true);
    // A tap must not throw with the last drag's speed.
    oldPos = curPos = part->transform().position();
    if (GameObject* area = DragAreaGroup.Get()) area->SetActive(true);
    ChangeLayerOfTargetObject(*part->gameObject(), "FrontRender0");
    if (::MergingPreview* preview = MergingPreview.Get()) preview->Show();
}

void FigurePartsMergingGameplayManager::OnTouchMoved(const TovinTools::TouchInput& touch) {
    MergeableFigurePart* part = CurrentMergeableFigurePart.Get();
    ff::Camera* camera = ff::Camera::main();
    if (!part || !camera) return;
    ff::Transform& t = part->transform();
    // oldPos is where the part stands now and curPos where it is sent, so their difference at
    // release gives the direction and strength of the throw. When the ray misses the drag surface,
    // curPos keeps its last value and the part goes on towards it.
    oldPos = t.position();
    ff::RaycastHit hit;
    // Standing parts must not catch the drag: only the drag surface counts.
    const auto dragArea = [](const ff::Collider& c) { return c.CompareTag("DragArea"); };
    if (ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit, dragArea)) {
        curPos = hit.point;
        const float nearest = MergingPreview && MergingPreview->Platform
                                  ? MergingPreview->Platform->transform().position().z
                                  : curPos.z;
        // Keeps the part between the near limit and the platform's depth. std::clamp needs an
        // upper bound not below the lower one, hence the max: a platform at z -12 would give
        // max(-10.5, -12) = -10.5 and pin the part there. Without a platform only the near limit
        // acts.
        curPos.z = std::clamp(curPos.z, kDragNearZ, std::max(kDragNearZ, nearest));
    }
    // The tween of the previous move is dropped first, or two tweens would pull the part to
    // different points.
    ff::Tween::Kill(t);
    ff::Tween::Move(t, curPos, kDragStepSeconds).SetEase(ff::Ease::Linear);
}

void FigurePartsMergingGameplayManager::OnTouchEnded(const TovinTools::TouchInput&) {
    if (MergeableFigurePart* part = CurrentMergeableFigurePart.Get()) {
        // The last drag step may still be running and would move the part on while it snaps or
        // flies.
        ff::Tween::Kill(part->transform());
        ChangeLayerOfTargetObject(*part->gameObject(), "Default");
        CheckPossibleMergeMatches(part, true);
        return;
    }
    // A release with no part in hand is the moment when strayed parts are brought back.
    RecoverPartsOutOfView();
}

void FigurePartsMergingGameplayManager::RecoverPartsOutOfView() {
    for (const auto& handle : MergeableFigureParts) {
        MergeableFigurePart* part = handle.Get();
        if (!part || !part->IsSelectable || !part->gameObject()->activeInHierarchy()) continue;
        if (OnScreen(*part->gameObject())) continue;
        part->transform().SetPosition(part->startPos);
        if (ff::RigidBody* body = part->Rb.Get()) {
            // A part that kept its speed would leave its start position again at once.
            body->SetVelocity({});
            body->SetAngularVelocity({});
        }
    }
}

// Picks a partner by distance alone; whether the two fit is decided later by the caller. The
// platform is tested first and wins over any loose part nearby.
MergeableFigurePart* FigurePartsMergingGameplayManager::FindPartner(
    MergeableFigurePart& part) const {
    const Vector3 p = part.transform().position();
    const Vector3 preview = PreviewPosition();
    // The platform catches a wide strip: with MergeDistance 0.75 and the preview at z -5, a part
    // counts when x is within 0.75 and z is above -5 - 2.0625 = -7.0625. There is no upper limit
    // on z, and height is ignored.
    if (MergingPreview && MergingPreview->Platform && std::fabs(p.x - preview.x) < MergeDistance &&
        p.z > preview.z - 2.75f * MergeDistance)
        return MergingPreview->Platform.Get();
    MergeableFigurePart* partner = nullptr;
    for (const auto& handle : MergeableFigureParts) {
        MergeableFigurePart* other = handle.Get();
        if (!other || other == &part || !other->gameObject()->activeInHierarchy()) continue;
        GameObject* tree = other->AllPartsParent.Get();
        if (!tree) continue;
        bool near = false;
        // Inactive slots are measured as well, so a part can be near a place of the other assembly
        // that is still empty. Distance is taken in the x-z plane only.
        ForEachInTree(*tree, [&](GameObject& o) {
            const Vector3 q = o.transform().position();
            const float dx = q.x - p.x, dz = q.z - p.z;
            near = near || std::sqrt(dx * dx + dz * dz) < MergeDistance;
        });
        if (near) partner = other;  // the last match in list order wins
    }
    return partner;
}

// The child fits when one of its connection points is named like the parent or like a part already
// joined to it. A part with the single point "Arm" is thus refused by a bare platform and accepted
// once "Arm" is in the platform's list.
bool FigurePartsMergingGameplayManager::Fits(const MergeableFigurePart& child,
                                             const MergeableFigurePart& parent) {
    for (const auto& point : child.ConnectionPoints) {
        if (!point) continue;
        const std::string& name = point->name();
        if (name == parent.gameObject()->name()) return true;
        for (const auto& connected : parent.ConnectedParts)
            if (connected && connected->gameObject()->name() == name) return true;
    }
    return false;
}

// Returns the first object of that name in depth-first order, inactive ones included, since a slot
// can be hidden until its part arrives. Null means that the parent has no place for the part.
GameObject* FigurePartsMergingGameplayManager::FindSlot(const MergeableFigurePart& parent,
                                                        const std::string& name) {
    GameObject* tree = parent.AllPartsParent.Get();
    if (!tree) return nullptr;
    GameObject* found = nullptr;
    ForEachInTree(*tree, [&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

// Returns true as soon as a join begins; the flight itself runs on in Snap over later frames. Only
// a check made by touch throws the part when nothing fits.
bool FigurePartsMergingGameplayManager::CheckPossibleMergeMatches(MergeableFigurePart* part,
                                                                  bool byTouch) {
    if (!part) return false;
    // A part that checks itself while another is dragged leaves that drag alone.
    const bool dragging = CurrentMergeableFigurePart && CurrentMergeableFigurePart != part;
    if (!dragging) {
        if (GameObject* area = DragAreaGroup.Get()) area->SetActive(false);
        // The other parts of the figure get their colliders and physics back. This also hits a
        // part that is in flight at that time, which is why Snap sets its body kinematic on every
        // frame.
        if (CurrentFigure)
            for (MergeableFigurePart* other :
                 CurrentFigure->gameObject()->GetComponentsInChildren<MergeableFigurePart>(true)) {
                if (other == CurrentMergeableFigurePart.Get() || other == part) continue;
                other->CanCheckSelfMatch = false;
                other->ChangeCollidersStatus(true);
                if (ff::RigidBody* body = other->Rb.Get()) body->SetKinematic(false);
            }
    }

    bool connected = false;
    if (MergeableFigurePart* partner = FindPartner(*part)) {
        // The higher priority stays and the other part flies to it; on a tie the checked part is
        // the parent. With part 2 and partner 5 the partner is the parent, with 3 and 3 the
        // partner flies to the part.
        MergeableFigurePart* parent =
            partner->PriorityLevelForConnection > part->PriorityLevelForConnection ? partner : part;
        MergeableFigurePart* child = parent == partner ? part : partner;
        // The slot is looked up first: a missing one is no fit, and nothing has changed yet.
        GameObject* slot =
            Fits(*child, *parent) ? FindSlot(*parent, child->gameObject()->name()) : nullptr;
        if (slot) {
            connected = true;
            if (TutorialHandShown(&TutorialManager::MergingTutorialHand)) NextTutorialStep();
            AppendUnique(parent->ConnectedParts, ff::Handle<MergeableFigurePart>(child));
            // The child may be an assembly of its own. Its parts and points pass to the parent, so
            // the count includes them and later parts can connect through them.
            for (const auto& c : child->ConnectedParts) AppendUnique(parent->ConnectedParts, c);
            for (const auto& c : child->ConnectionPoints) AppendUnique(parent->ConnectionPoints, c);
            for (MergeableFigurePart* p : {parent, child}) {
                // Physics is taken off both parts, so that collisions do not push them about
                // during the flight.
                if (ff::RigidBody* body = p->Rb.Get()) body->SetKinematic(true);
                p->ChangeCollidersStatus(false);
            }
            StartRoutine(Snap(child, slot, parent, part));
        }
    }
    SoundManager::Play(SoundEffect::PartThrow);
    if (!connected && byTouch) ThrowPart(*part);
    // Cleared after the throw or the start of the flight, which frees OnTouchBegan for the next
    // pick. During a drag of another part it stays.
    if (!dragging) CurrentMergeableFigurePart = nullptr;
    return connected;
}

void FigurePartsMergingGameplayManager::ThrowPart(MergeableFigurePart& part) {
    ff::RigidBody* body = part.Rb.Get();
    if (body) {
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
    Vector3 v = (curPos - oldPos) * kThrowScale;
    // Above the limit only the direction is kept and the length becomes kThrowLength, so a very
    // fast swipe cannot give an unbounded force.
    if (v.Length() > kThrowLimit) v = v.Normalized() * kThrowLength;
    const Vector3 position = part.transform().position();
    // A drag can reach z -10.5, so a part may be let go beyond this edge. At -10.2 it is pushed
    // back and gets no throw; at -9.8 it is thrown.
    if (position.z <= kNearEdgeZ) {
        part.PushBackTowards(position, PreviewPosition());
        part.Release(true);
        return;
    }
    // The height of the swipe is dropped, so the force acts only along the tray.
    if (body) body->AddForce({v.x, 0, v.z});
    part.Release(false);
}

// Flies the child into its slot, then swaps it for the slot object. Handles are used because each
// wait lets a frame pass in which the objects may be destroyed. The mover is the part whose check
// started the join and can be either the child or the parent.
ff::Routine FigurePartsMergingGameplayManager::Snap(ff::Handle<MergeableFigurePart> child,
                                                    ff::Handle<GameObject> slot,
                                                    ff::Handle<MergeableFigurePart> parent,
                                                    ff::Handle<MergeableFigurePart> mover) {
    bool effectShown = false;
    while (child && slot && parent) {
        co_await ff::WaitForEndOfFrame{};
        if (!child || !slot || !parent) co_return;
        ff::Transform& c = child->transform();
        const ff::Transform& s = slot->transform();
        const float distance = Vector3::Distance(c.position(), s.position());
        // Position and rotation must both have arrived. The move has a constant speed and 2 units
        // take 2 / 8 = 0.25 seconds, while the turn slows down near its end, so either can be
        // last.
        if (distance < kArrivedDistance &&
            ff::Quaternion::Angle(c.rotation(), s.rotation()) < kArrivedDegrees)
            break;
        if (!effectShown && distance < kEffectDistance) {
            effectShown = true;
            if (MergeParticleTemplate) {
                GameObject* effect = MergeParticleTemplate->Instantiate(
                    slot->parent(), s.position(), ff::Quaternion::Identity());
                DestroyLater(effect, kEffectSeconds);
            }
        }
        if (ff::RigidBody* body = child->Rb.Get()) body->SetKinematic(true);
        const float dt = ff::Time::DeltaTime();
        // The slot's place is read anew each frame, so the flight follows a parent that moves.
        c.SetPosition(Vector3::MoveTowards(c.position(), s.position(), kFlySpeed * dt));
        c.SetRotation(ff::Quaternion::Slerp(c.rotation(), s.rotation(), kTurnRate * dt));
    }
    // The loop also ends when one of the objects is gone, and then there is nothing to swap.
    if (!child || !slot || !parent) co_return;

    child->gameObject()->SetActive(false);
    slot->SetActive(true);
    SoundManager::Play(SoundEffect::PartSnap);
    // Hiding the child also hides whatever was shown inside it. If a child "Arm" had brought
    // "Hand" along, the parent's own "Hand" slot is switched on here.
    for (const auto& attached : parent->ConnectedParts)
        if (attached)
            if (GameObject* shown = FindSlot(*parent, attached->gameObject()->name()))
                shown->SetActive(true);
    parent->Release(true);
    if (::MergingPreview* preview = MergingPreview.Get()) preview->Show();
    // A child is inactive by now, so this applies only when the mover was the parent and rests
    // near the front edge.
    if (MergeableFigurePart* m = mover.Get(); m && m->Rb && m->gameObject()->activeInHierarchy() &&
                                              m->transform().position().z <= kSnapNearEdgeZ) {
        m->PushBackTowards(transform().position(), PreviewPosition());
        m->Release(true);
    }
    // A flight that lands after the stage has ended still swaps its part but must not complete the
    // stage again.
    if (!IsActive) co_return;
    Haptic(HapticType::MediumImpact);
    MergeableFigurePart* platform = PlatformPart();
    // The platform is in the list but not among its own connected parts, hence the + 1: with 6
    // entries the stage ends at 5 connected parts.
    if (platform && MergeableFigureParts.size() == platform->ConnectedParts.size() + 1)
        MergeCompleted();
}

void FigurePartsMergingGameplayManager::MergeCompleted() {
    if (!IsActive) return;
    // Cleared before anything else, so a later call returns at once and no second model is made.
    IsActive = false;
    CurrentMergeableFigurePart = nullptr;
    if (GameObject* area = DragAreaGroup.Get()) area->SetActive(false);
    if (GameObject* panel = UIPanel.Get()) panel->SetActive(false);
    GamePlayManager* game = GamePlayManager::Instance();
    DropPaintingGameplayManager* painting = Painting.Get();
    if (!game || !painting || !game->CurrentFigureSO || !game->CurrentFigureSO->PaintingFigure) {
        ff::Debug::LogError("Merging: no painting model to hand the figure to");
        return;
    }
    GameObject* model =
        game->CurrentFigureSO->PaintingFigure->Instantiate(painting->gameObject()->parent());
    MergeableFigurePart* platform = PlatformPart();
    // Serves as the place only when the painting stage has no FigureFirstPos, which otherwise
    // overrides it just below.
    if (platform) model->transform().SetPosition(platform->transform().position());
    model->transform().SetLocalScale({1, 1, 1});
    if (GameObject* first = painting->FigureFirstPos.Get())
        model->transform().SetPositionAndRotation(first->transform().position(),
                                                  first->transform().rotation());
    // Named while it is still active: the turntable waits hidden until phase 2.
    auto* figure = model->GetComponent<PaintingFigure>();
    painting->CurrentFigure = figure;
    if (figure) figure->Initialize(game->CurrentFigureID);
    if (GameObject* group = painting->FigureRotationGroup.Get()) model->SetParent(group, true);
    // Comes last, so the next phase finds its figure placed, initialized and assigned.
    game->ChangeGamePhase(GamePhaseNo::Painting);
}
