#include "App/Scene/FightAutoplay.h"

#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace ff::app {
namespace {

constexpr float kBodyHeight = 0.8f;  // where a figure's collider is, above its feet

// A point on the figure's body: exact, where its collider is; human, one drawn from its body,
// where a touch reaches its collider when it has one (a placed figure has none).
Vector2 Body(Hand& hand, Figure& figure) {
    return hand.AimAt(*figure.gameObject(), kBodyHeight);
}

std::optional<TouchScript> Drag(Hand& hand, Vector2 from, Vector2 to, int frames) {
    return hand.Drag(from, to, frames, 1);
}

std::optional<TouchScript> Next(Hand& hand, int frames) {
    FightGameplayManager* fight = FightGameplayManager::Instance();
    GamePlayManager* game = GamePlayManager::Instance();
    Camera* camera = Camera::main();
    if (!fight || !game || !game->GameState || !camera || Tween::IsTweening(camera->transform()))
        return std::nullopt;
    Map* map = fight->CurrentMap.Get();
    if (!map) return std::nullopt;
    using Tour = FightGameplayManager::TourStatuses;
    if (fight->TourStatus == Tour::Placement) {
        for (const Handle<Figure>& f : fight->PlayerSideFigureInventory) {
            if (!f || f->IsInGame || Tween::IsTweening(f->transform())) continue;
            // From the player's edge inwards, where no enemy stands in the way.
            for (auto slot = map->MapSlots.rbegin(); slot != map->MapSlots.rend(); ++slot)
                if (*slot && (*slot)->IsFreeForPlayer())
                    return Drag(hand, Body(hand, *f),
                                hand.Near(Hand::ScreenOf((*slot)->PlacementPosition()), 12),
                                frames);
        }
        return std::nullopt;
    }
    if (fight->TourStatus != Tour::Player || !fight->EnemySideFightManager) return std::nullopt;
    Figure* attacker = nullptr;
    for (const Handle<Figure>& f : fight->PlayerSideInGameFigures)
        if (f && !f->IsDied && (!attacker || f->Power > attacker->Power)) attacker = f.Get();
    Figure* target = nullptr;
    for (const Handle<Figure>& f : fight->EnemySideFightManager->EnemySideInGameFigures)
        if (f && !f->IsDied && (!target || f->Power < target->Power)) target = f.Get();
    if (!attacker || !target || !attacker->MapSlot) return std::nullopt;
    // A person starts on the figure itself; the exact hand starts on its tile.
    const Vector2 from = hand.IsHuman() ? hand.PointOnBody(*attacker->gameObject(), kBodyHeight)
                                        : Hand::ScreenOf(attacker->MapSlot->PlacementPosition());
    return Drag(hand, from, Body(hand, *target), frames);
}

}  // namespace

std::optional<TouchScript> NextFightGesture(int frames) {
    Hand exact;
    return Next(exact, frames);
}

std::optional<TouchScript> NextFightGesture(Hand& hand) {
    return Next(hand, 12);
}

}  // namespace ff::app
