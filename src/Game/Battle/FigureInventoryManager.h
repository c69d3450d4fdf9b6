#pragma once
// The saved-figure record: the collection list and, per figure, its power and dead mark.
// Every other component reads and writes figure records through here.

#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"

class FigureInventoryManager : public ff::Component, public SceneSingleton<FigureInventoryManager> {
  public:
    int GetCurrentFigureIDNo() const;
    void IncreaseCurrentFigureIDNo();
    void SaveFigureToInventoryInfo(const std::string& id);
    std::string GetSavedInventoryInfo() const;
    void RemoveAllFigureInventory();
    void SaveFigurePower(const std::string& id, int power);
    int GetFigurePower(const std::string& id) const;
    void SaveFigureIsDeadStatus(const std::string& id, bool status);
    bool GetFigureIsDeadStatus(const std::string& id) const;

  protected:
    void Awake() override { RegisterInstance(this); }
};
