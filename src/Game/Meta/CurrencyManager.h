#pragma once
// Stand-in for the soft-currency counters until they are built: the main counter's group,
// shown and hidden per phase, and a label that shows the stored balance.

#include <string>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/Graphic.h"

class CurrencyManager : public ff::Component, public SceneSingleton<CurrencyManager> {
  public:
    ff::Handle<ff::GameObject> MainCurrencyGroup;
    ff::Handle<ff::Text> CurrencyText;  // may be absent

    void IncreaseCurrency(int value);
    void DecreaseCurrency(int value);  // no check: callers make sure the balance suffices
    void UpdateCurrencyText();
    void ShowMainCurrencyGroup();
    void HideMainCurrencyGroup();

    const std::string& ShownText() const { return shownText_; }

  protected:
    void Awake() override { RegisterInstance(this); }
    void Start() override { UpdateCurrencyText(); }

  private:
    std::string shownText_;
};
