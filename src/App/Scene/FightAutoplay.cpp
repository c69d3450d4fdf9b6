/*
 * Turns the state of the current fight into one scripted drag, with its screen points taken from
 * the main camera while the script is built. Nothing is kept between calls, so a caller asks again
 * for each further move. The tour status decides whether a waiting figure is dragged to a slot or
 * an own figure onto an enemy.
 */
#include "App/Scene/FightAutoplay.h"

#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace ff::app {
namespace {

Vector2 OnScreen(Vector3 world) {
    Camera* camera = Camera::main();
    const Vector3 p = camera ? camera->WorldToScreenPoint(world) : Vector3{};
    return {p.x, p.y};
}

// A point on the figure's body, where its collider is.
Vector3 Body(const Figure& figure) {
    return figure.transform().position() + Vector3{0, 0.8f, 0};
}

std::optional<TouchScript> Drag(Vector3 from, Vector3 to, int frames) {
    TouchScript script;
    script.Press(0, OnScreen(from));
    script.Drag(0, frames, OnScreen(from), OnScreen(to));
    // With 12 frames the release comes at frame 13, after the drag has reached its end point.
    script.Release(frames + 1);
    return script;
}

}  // namespace

std::optional<TouchScript> NextFightGesture(int frames) {
    FightGameplayManager* fight = FightGameplayManager::Instance();
    GamePlayManager* game = GamePlayManager::Instance();
    Camera* camera = Camera::main();
    // The screen points are fixed here, so with a camera still tweening the drag would miss its
    // marks.
    if (!fight || !game || !game->GameState || !camera || Tween::IsTweening(camera->transform()))
        return std::nullopt;
    Map* map = fight->CurrentMap.Get();
    if (!map) return std::nullopt;
    using Tour = FightGameplayManager::TourStatuses;
    if (fight->TourStatus == Tour::Placement) {
        for (const Handle<Figure>& f : fight->PlayerSideFigureInventory) {
            // A waiting figure that finds no free slot falls through to the next one, and then to
            // no gesture.
            if (!f || f->IsInGame || Tween::IsTweening(f->transform())) continue;
            // From the player's edge inwards, where no enemy stands in the way.
            for (auto slot = map->MapSlots.rbegin(); slot != map->MapSlots.rend(); ++slot)
                if (*slot && (*slot)->IsFreeForPlayer())
                    return Drag(Body(*f), (*slot)->PlacementPosition(), frames);
        }
        return std::nullopt;
    }
    if (fight->TourStatus != Tour::Player || !fight->EnemySideFightManager) return std::nullopt;
    const Figure* attacker = nullptr;
    // The strict comparison keeps the first of equals: powers 3, 5, 5 choose the second figure.
    for (const Handle<Figure>& f : fight->PlayerSideInGameFigures)
        if (f && !f->IsDied && (!attacker || f->Power > attacker->Power)) attacker = f.Get();
    const Figure* target = nullptr;
    for (const Handle<Figure>& f : fight->EnemySideFightManager->EnemySideInGameFigures)
        if (f && !f->IsDied && (!target || f->Power < target->Power)) target = f.Get();
    if (!attacker || !target || !attacker->MapSlot) return std::nullopt;
    return Drag(attacker->MapSlot->PlacementPosition(), Body(*target), frames);
}

}  // namespace ff::app
