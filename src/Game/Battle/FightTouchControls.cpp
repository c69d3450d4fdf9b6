// The fight's touch controls: dragging a waiting figure onto a slot during placement, and
// in the player's tour dragging the aiming arrow from one of the player's figures to an enemy.
// Every test casts a ray from the main camera through the touch's screen position.

#include <algorithm>

#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TargetPointerArrow.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/MeshRenderer.h"

namespace {

// Scene units above an enemy's own position at which the arrow head comes to rest.
constexpr float kAimAboveEnemy = 0.2f;

void LightHaptic() {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->GenerateHaptic(ff::HapticKind::LightImpact, 0.0f);
}

// The figure whose body the ray hit (the collider may sit on a child of the figure).
Figure* FigureOf(const ff::RaycastHit& hit) {
    return hit.gameObject ? hit.gameObject->GetComponentInParent<Figure>() : nullptr;
}

// Looks only at the object the ray hit, not at its parents as FigureOf does. A ray stopped by a
// figure's body therefore gives no slot, even when the figure stands on one.
MapSlot* SlotOf(const ff::RaycastHit& hit) {
    return hit.gameObject ? hit.gameObject->GetComponent<MapSlot>() : nullptr;
}

bool IsDragArea(const ff::RaycastHit& hit) {
    return hit.gameObject && hit.gameObject->CompareTag(FightGameplayManager::kDragAreaTag);
}

// `hand` picks the TutorialManager member to switch. The tutorial check comes first because the
// Instance() result is then used without a null test of its own.
void ShowTutorialHand(ff::Handle<ff::GameObject> TutorialManager::*hand, bool shown) {
    if (!FightGameplayManager::IsInFirstLevelTutorial()) return;
    if (ff::GameObject* object = (TutorialManager::Instance()->*hand).Get())
        object->SetActive(shown);
}

// Accepts null, since a ray may find no figure. A fallen figure can still be in the scene, so both
// its death mark and a pending destroy rule it out.
bool IsLivingEnemy(const Figure* figure) {
    return figure && !figure->IsPlayerSide && !figure->IsDied && !figure->IsDestroyRequested();
}

bool IsLivingPlayersFigure(const Figure* figure) {
    return figure && figure->IsPlayerSide && !figure->IsDied && !figure->IsDestroyRequested();
}

// How far along the ray it enters the box, or a negative number when it misses (slab test).
float RayEntersBox(const ff::Ray& ray, const ff::Bounds& box) {
    const ff::Vector3 d = ray.direction.Normalized();
    float enter = 0.0f, leave = ff::Physics::kInfinity;
    const float origin[] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float dir[] = {d.x, d.y, d.z};
    const float low[] = {box.min.x, box.min.y, box.min.z};
    const float high[] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (dir[axis] == 0.0f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) return -1.0f;
            continue;
        }
        float t0 = (low[axis] - origin[axis]) / dir[axis];
        float t1 = (high[axis] - origin[axis]) / dir[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return -1.0f;
    }
    return enter;
}

// How far along the ray it first meets one of the figure's visible meshes, or a negative
// number. A placed figure has no collider left, so its body is found by what is drawn.
float RayMeetsBody(const ff::Ray& ray, const Figure& figure) {
    float nearest = -1.0f;
    for (const ff::MeshRenderer* mesh : figure.GetComponentsInChildren<ff::MeshRenderer>()) {
        if (!mesh->enabled() || !mesh->mesh()) continue;
        const float t = RayEntersBox(ray, mesh->worldBounds());
        if (t >= 0.0f && (nearest < 0.0f || t < nearest)) nearest = t;
    }
    return nearest;
}

}  // namespace

bool FightGameplayManager::TouchRay(const TovinTools::TouchInput& touch, ff::Ray& ray) const {
    ff::Camera* camera = ff::Camera::main();
    if (GamePlayManager* game = GamePlayManager::Instance())
        if (game->mainCam) camera = game->mainCam.Get();
    if (!camera) return false;
    ray = camera->ScreenPointToRay(touch.ScreenPosition);
    return true;
}

bool FightGameplayManager::RaycastTouch(const TovinTools::TouchInput& touch,
                                        ff::RaycastHit& hit) const {
    ff::Ray ray;
    return TouchRay(touch, ray) && ff::Physics::Raycast(ray, hit);
}

MapSlot* FightGameplayManager::AttackerSlotUnder(const TovinTools::TouchInput& touch,
                                                 ff::Vector3& point) const {
    ff::Ray ray;
    if (!TouchRay(touch, ray)) return nullptr;
    ff::RaycastHit hit;
    const bool hitSomething = ff::Physics::Raycast(ray, hit);
    MapSlot* slot = hitSomething ? SlotOf(hit) : nullptr;
    float nearest = hitSomething ? hit.distance : ff::Physics::kInfinity;
    point = hit.point;
    // The player's own figures, which stand in front of what the ray hit, are what the
    // finger is on: "drag from your figure" must work from its head and torso too.
    for (const auto& handle : PlayerSideInGameFigures) {
        const Figure* figure = handle.Get();
        if (!IsLivingPlayersFigure(figure) || !figure->IsInGame || !figure->MapSlot) continue;
        const float t = RayMeetsBody(ray, *figure);
        if (t < 0.0f || t >= nearest) continue;
        nearest = t;
        slot = figure->MapSlot.Get();
        point = ray.GetPoint(t);
    }
    // The attacker must be one of the player's own figures: an enemy slot would let the
    // player set enemies on each other for their prizes.
    return slot && IsLivingPlayersFigure(slot->Figure.Get()) ? slot : nullptr;
}

void FightGameplayManager::OnTouchBegan(const TovinTools::TouchInput& touchInput) {
    if (!IsGameRunning() ||
        (TourStatus != TourStatuses::Placement && TourStatus != TourStatuses::Player))
        return;
    _isTouching = true;
    if (CheckIfAMapSlotSelected(touchInput)) return;
    if (TourStatus == TourStatuses::Placement) CheckIfAFigureSelected(touchInput);
}

bool FightGameplayManager::CheckIfAMapSlotSelected(const TovinTools::TouchInput& touch) {
    if (TourStatus != TourStatuses::Player) return false;
    ff::Vector3 point;
    MapSlot* slot = AttackerSlotUnder(touch, point);
    if (!slot) return false;
    LightHaptic();
    if (MapSlot* previous = CurrentSelectedMapSlot.Get()) previous->Released();
    CurrentSelectedMapSlot = slot;
    slot->Selected();
    SetActive(TargetArrowDragArea, true);
    if (::TargetPointerArrow* arrow = TargetPointerArrow.Get())
        arrow->transform().SetPosition(point);
    return true;
}

void FightGameplayManager::CheckIfAFigureSelected(const TovinTools::TouchInput& touch) {
    ff::RaycastHit hit;
    if (TourStatus != TourStatuses::Placement || !RaycastTouch(touch, hit)) return;
    Figure* figure = FigureOf(hit);
    // IsInGame rules out a figure that already stands on the map, so a placed one cannot be
    // dragged away again.
    if (!figure || figure->IsInGame || !figure->IsPlayerSide) return;
    LightHaptic();
    CurrentSelectedFigure = figure;
    figure->Selected();
    if (Map* map = CurrentMap.Get())
        map->ShowMapSlots(true, MapSlot::AvailabilityStatuses::ForPlayer);
    SetActive(FigureDragArea, true);
    ShowTutorialHand(&TutorialManager::FightPlacementTutorialHand, false);
    ShowTutorialHand(&TutorialManager::FightAttackTutorialHand, false);
}

void FightGameplayManager::OnTouchMoved(const TovinTools::TouchInput& touchInput) {
    if (!_isTouching) return;
    if (CurrentSelectedFigure)
        SelectedFigureMovementOnDragArea(touchInput);
    else if (CurrentSelectedMapSlot)
        TargetPointerArrowMovement(touchInput);
}

// The figure trails the finger at no more than DragMovementSpeed: at 10 units per second and a
// frame of 0.02 s, one move event brings it at most 0.2 units nearer. When the ray meets something
// other than the drag area, the figure stays where it is.
void FightGameplayManager::SelectedFigureMovementOnDragArea(const TovinTools::TouchInput& touch) {
    ff::RaycastHit hit;
    Figure* figure = CurrentSelectedFigure.Get();
    if (!figure || !RaycastTouch(touch, hit) || !IsDragArea(hit)) return;
    ff::Transform& t = figure->transform();
    t.SetPosition(ff::Vector3::MoveTowards(t.position(), hit.point,
                                           DragMovementSpeed * ff::Time::DeltaTime()));
}

void FightGameplayManager::TargetPointerArrowMovement(const TovinTools::TouchInput& touch) {
    ::TargetPointerArrow* arrow = TargetPointerArrow.Get();
    MapSlot* from = CurrentSelectedMapSlot.Get();
    ff::RaycastHit hit;
    if (!arrow || !from || !RaycastTouch(touch, hit)) return;
    ff::Transform& head = arrow->transform();
    ff::Vector3 aim;
    // The ray chooses the aim: the touched point on the drag area, a spot just above an enemy so
    // that the arrow is drawn to it, or the head's present place over one of the player's own
    // figures, which holds the head still.
    if (IsDragArea(hit)) {
        aim = hit.point;
    } else if (Figure* figure = FigureOf(hit)) {
        if (figure->IsPlayerSide) {
            aim = head.position();
        } else {
            LightHaptic();
            aim = figure->transform().position() + ff::Vector3::Up() * kAimAboveEnemy;
        }
    } else {
        return;
    }
    head.SetPosition(
        ff::Vector3::MoveTowards(head.position(), aim, DragMovementSpeed * ff::Time::DeltaTime()));
    arrow->UpdateArrow(from->transform().position(), head.position());
}

void FightGameplayManager::OnTouchEnded(const TovinTools::TouchInput& touchInput) {
    _isTouching = false;
    SetActive(FigureDragArea, false);
    SetActive(TargetArrowDragArea, false);
    if (TourStatus != TourStatuses::Placement && TourStatus != TourStatuses::Player) return;
    if (Map* map = CurrentMap.Get()) map->HideMapSlots();
    HideArrow();
    if (CurrentSelectedFigure)
        CheckFigurePlacement(touchInput);
    else if (CurrentSelectedMapSlot)
        CheckAttackTarget(touchInput);
    if (MapSlot* slot = CurrentSelectedMapSlot.Get()) slot->Released();
    CurrentSelectedMapSlot.Reset();
    if (Figure* figure = CurrentSelectedFigure.Get()) figure->Released();
    CurrentSelectedFigure.Reset();
}

void FightGameplayManager::HideArrow() {
    if (::TargetPointerArrow* arrow = TargetPointerArrow.Get()) arrow->Hide();
}

void FightGameplayManager::CheckFigurePlacement(const TovinTools::TouchInput& touch) {
    ff::RaycastHit hit;
    Figure* figure = CurrentSelectedFigure.Get();
    MapSlot* slot = RaycastTouch(touch, hit) ? SlotOf(hit) : nullptr;
    if (!figure || !slot) return;  // flies back in OnTouchEnded
    // A slot that is not free sends the figure back at once. Clearing the selection keeps
    // OnTouchEnded from releasing it a second time.
    if (!figure->IsPlayerSide || !slot->IsFreeForPlayer()) {
        figure->Released();
        CurrentSelectedFigure.Reset();
        return;
    }
    slot->AFigurePlacemented(figure);
    figure->PlacementedToAMapSlot(*slot);
    PlayerSideInGameFigures.emplace_back(figure);
    CurrentSelectedFigure.Reset();
    // With three figures in the inventory, the first two leave 1 < 3 and 2 < 3, so the complete
    // button is shown and more may be placed. The third gives 3 < 3, which is false, and placement
    // completes by itself.
    if (PlayerSideInGameFigures.size() < PlayerSideFigureInventory.size()) {
        SetActive(PlacementTourCompleteButtonObject, true);
        return;
    }
    AdvanceFirstLevelTutorial();
    CompletePlacementTour();
}

void FightGameplayManager::CheckAttackTarget(const TovinTools::TouchInput& touch) {
    ff::RaycastHit hit;
    MapSlot* from = CurrentSelectedMapSlot.Get();
    if (!from || !RaycastTouch(touch, hit)) return;
    Figure* target = nullptr;
    if (MapSlot* slot = SlotOf(hit)) {
        // Let go on the attacker's own slot: no attack and no tutorial hand. The selection stays
        // set for OnTouchEnded to release.
        if (slot == from) return;
        target = slot->Figure.Get();
    } else {
        target = FigureOf(hit);
    }
    // An empty slot gives a null target, and one of the player's own figures fails the side test;
    // both fall through to the release below.
    if (IsLivingEnemy(target)) {
        LaunchAttack(*target);
        return;
    }
    ShowTutorialHand(&TutorialManager::FightAttackTutorialHand, true);
    from->Released();
    CurrentSelectedMapSlot.Reset();
}

void FightGameplayManager::LaunchAttack(Figure& target) {
    MapSlot* from = CurrentSelectedMapSlot.Get();
    // Read from the slot again, because a figure that died since it was selected has been taken
    // off its slot by Figure::Die.
    Figure* attacker = from ? from->Figure.Get() : nullptr;
    CurrentSelectedMapSlot.Reset();
    if (!attacker || !attacker->IsPlayerSide) return;
    AdvanceFirstLevelTutorial();
    DoAttackWithSelectedFigureToTargetFigure(*attacker, target);
    // While the status is Wait, OnTouchBegan turns touches away, so no second attack can be aimed
    // while this one plays.
    TourStatus = TourStatuses::Wait;
}
