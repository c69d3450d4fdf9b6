#pragma once
// One tile of a battle map: who may stand on it, who stands on it now, and its highlight.
// The scene object carries the slot's touch collider.

#include "Platform/Engine/Engine.h"

class Figure;

class MapSlot : public ff::Component {
  public:
    enum class AvailabilityStatuses {
        ForEveryone = 0,  // either side
        ForPlayer = 1,    // the player's figures
        ForEnemy = 2,     // enemy figures
        ForNoOne = 3,     // nobody
    };

    AvailabilityStatuses AvailabilityStatus = AvailabilityStatuses::ForEveryone;
    ff::Handle<::Figure> Figure;                    // the figure standing here now; empty when free
    ff::Handle<ff::GameObject> ViewGroup;           // highlight, shown while a figure is placed
    ff::Handle<ff::GameObject> FigurePlacementPos;  // where a figure on this slot stands
    bool IsAFigurePlacementedHere = false;          // set on placement, never cleared

    // True when a player's figure may be put here: open to the player and free.
    bool IsFreeForPlayer() const;
    // Shows the highlight when the slot serves `target` (and, for a placement, is free);
    // never hides it.
    void ShowView(bool isForFigurePlacement, AvailabilityStatuses targetStatus);
    void HideView();
    void AFigurePlacemented(::Figure* figure);
    // The attacker's slot was chosen / let go; no behaviour of their own.
    void Selected() {}
    void Released() {}

    // Where figures on this slot stand, in world space (the slot itself without a point).
    ff::Vector3 PlacementPosition() const;
};
