#pragma once
// The saved-figure record: the collection list and, per figure, its power and dead mark, and
// the two designer lists that turn a record back into a figure (every kind definition, every
// player-side fighter template). Every other component reads and writes figure records
// through here.

#include <memory>
#include <string>
#include <vector>

#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class Figure;

class FigureInventoryManager : public ff::Component, public SceneSingleton<FigureInventoryManager> {
  public:
    std::vector<std::shared_ptr<const FigureSO>> AllFigureSOs;  // every kind of the game
    std::vector<ff::PrefabRef> FigureTemplates;  // player-side fighters, found by their ID

    int GetCurrentFigureIDNo() const;
    void IncreaseCurrentFigureIDNo();
    void SaveFigureToInventoryInfo(const std::string& id);
    std::string GetSavedInventoryInfo() const;
    void RemoveAllFigureInventory();
    void SaveFigurePower(const std::string& id, int power);
    int GetFigurePower(const std::string& id) const;
    void SaveFigureIsDeadStatus(const std::string& id, bool status);
    bool GetFigureIsDeadStatus(const std::string& id) const;

    // The collection in the order the figures were obtained (the last is the newest).
    std::vector<std::string> GetSavedFigureIDs() const;
    // The kind definition / fighter template of a kind ID or instance ID; null when unknown.
    const FigureSO* FindFigureSO(const std::string& kindOrInstanceId) const;
    ff::PrefabRef FindFigureTemplate(const std::string& kindOrInstanceId) const;

    // A new figure of `kind`: raises the serial counter, stores the instance ID in the
    // collection, a power from the kind's base power B to B + 1 and, for a kind with a
    // painting model, its unpainted colour record, all written together.
    // Returns the instance ID; empty (logged) for a kind without a fighter template.
    std::string CreateFigureRecord(const FigureSO& kind);

  protected:
    void Awake() override { RegisterInstance(this); }
};

// The base power of a kind: its player-side fighter template's Power (0 without one).
int BasePowerOf(const FigureSO& kind);
