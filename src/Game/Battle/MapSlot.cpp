/*
 * Answers from a tile's side and occupant whether it is open, and switches its highlight to match.
 */
#include "Game/Battle/MapSlot.h"

#include "Game/Battle/Figure.h"

bool MapSlot::IsFreeForPlayer() const {
    // Relies on the enum's order: ForEveryone (0) and ForPlayer (1) lie below ForEnemy (2).
    return static_cast<int>(AvailabilityStatus) <
               static_cast<int>(AvailabilityStatuses::ForEnemy) &&
           !Figure;
}

void MapSlot::ShowView(bool isForFigurePlacement, AvailabilityStatuses targetStatus) {
    // A slot for everyone serves each target except ForNoOne; the others need an exact match, so
    // ForPlayer does not light for ForEnemy.
    const bool serves = (AvailabilityStatus == AvailabilityStatuses::ForEveryone &&
                         targetStatus != AvailabilityStatuses::ForNoOne) ||
                        AvailabilityStatus == targetStatus;
    if (!serves || (isForFigurePlacement && Figure)) return;
    if (ff::GameObject* view = ViewGroup.Get()) view->SetActive(true);
}

void MapSlot::HideView() {
    if (ff::GameObject* view = ViewGroup.Get()) view->SetActive(false);
}

void MapSlot::AFigurePlacemented(::Figure* figure) {
    Figure = figure;
    IsAFigurePlacementedHere = true;
}

ff::Vector3 MapSlot::PlacementPosition() const {
    const ff::GameObject* point = FigurePlacementPos.Get();
    return point ? point->transform().position() : transform().position();
}
