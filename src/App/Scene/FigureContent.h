#pragma once
// The figure side of the game scene: the shipped figure kinds handed to the inventory and the
// shop, stands that show the current figure's model in the crafting phases, and the coins and
// the fight counter of the currency display.

#include <string>

#include "App/Scene/FigureBuilder.h"
#include "App/Scene/GameContent.h"
#include "Game/Crafting/FigureKindReader.h"
#include "Platform/Engine/Engine.h"

class CurrencyManager;
class FigureInventoryManager;
class GamePlayManager;

namespace ff::app {

// The shipped figure kinds (kept for the program's run); no kind at all is a fault in `content`.
const FigureKindSet* LoadShippedFigureKinds(GameContent& content);

// Gives the inventory every loaded kind and fighter template. Turns the named props "LooseParts",
// "PaintFigure" and "PoseFigure" into stands that show the merging, painting and posing model of
// the figure being crafted (where the phase table has them). `kinds` holds at least one kind
// (LoadGameContent reports a set without any as a fault).
void BuildFigureContent(const FigureKindSet& kinds, GamePlayManager& game,
                        FigureInventoryManager& inventory, const SceneNames& names);

// The coin template, the coins' goal (the main counter's number) and the fight counter.
void BuildCurrencyEffects(GameObject& canvas, CurrencyManager& currency);

// Shows one model of the figure being crafted (the controller's CurrentFigureSO and
// CurrentFigureID; the first kind until a figure is bought), rebuilt whenever the stand is
// shown and the figure has changed. The model's paintable parts are named after the figure
// and wear its colour record.
class FigureModelStand : public Component {
  public:
    FigureModelKind Model = FigureModelKind::Painting;
    Vector3 ModelOffset;  // where the model's feet stand, in the stand's space

    GameObject* Shown() const { return shown_.Get(); }

  protected:
    void OnEnable() override { Refresh(); }

  private:
    void Refresh();

    Handle<GameObject> shown_;
    std::string shownFigure_;
};

}  // namespace ff::app
