#pragma once
// A battle map: its slots, the enemy's spawn slots in order, the points where the player's
// figures wait before placement, and the camera anchor of the fight.

#include <vector>

#include "Game/Battle/MapSlot.h"
#include "Platform/Engine/Engine.h"

class Map : public ff::Component {
  public:
    ff::Handle<ff::GameObject> MapSlotsGroup;         // parent of the slots' visuals
    std::vector<ff::Handle<MapSlot>> MapSlots;        // every slot, in the designer's order
    std::vector<ff::Handle<MapSlot>> EnemySideSlots;  // enemy spawn order
    std::vector<ff::Handle<ff::GameObject>> PlayerSideSpawnPoints;  // n-th figure on n-th point
    ff::Handle<ff::GameObject> FightCamPos;  // camera anchor once placement is over

    void ShowMapSlots(bool isForFigurePlacement, MapSlot::AvailabilityStatuses target);
    void HideMapSlots();
    // The first enemy slot without a figure, or null when all are taken.
    MapSlot* FirstFreeEnemySlot() const;
};
