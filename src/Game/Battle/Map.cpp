/*
 * Passes highlight requests on to the map's slots and searches the enemy's slots in list order,
 * skipping entries whose handle is empty.
 */
#include "Game/Battle/Map.h"

#include "Game/Battle/Figure.h"

void Map::ShowMapSlots(bool isForFigurePlacement, MapSlot::AvailabilityStatuses target) {
    for (const ff::Handle<MapSlot>& slot : MapSlots)
        if (slot) slot->ShowView(isForFigurePlacement, target);
}

void Map::HideMapSlots() {
    for (const ff::Handle<MapSlot>& slot : MapSlots)
        if (slot) slot->HideView();
}

MapSlot* Map::FirstFreeEnemySlot() const {
    for (const ff::Handle<MapSlot>& slot : EnemySideSlots)
        if (slot && !slot->Figure) return slot.Get();
    return nullptr;
}
