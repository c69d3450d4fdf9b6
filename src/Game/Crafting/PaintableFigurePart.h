#pragma once
// One paintable mesh of a painting model, a posing model or a fighter. Its colour travels
// between the models of one figure as a flat colour per part (see PaintingFigureColorSave).

#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Paint/Paint.h"

class PaintableFigurePart : public ff::Component {
  public:
    std::string ID;  // part ID: instance ID + "_" + index; set by the model's initialisation
    ff::Handle<ff::PaintableSurface> PaintableTexture;  // the own object's when not set
    float PaintSphereTargetScale = 100.0f;              // radius a sphere painter grows towards
    float PaintSphereScaleIncreaseSpeed = 0.012f;       // growth per second of that painter
    std::vector<ff::Handle<PaintableFigurePart>> ConnectedParts;  // painted together
    std::vector<ff::Handle<PaintableFigurePart>> ConnectedPartsForInZoomMode;
    bool PaintEyes = false;  // painting this part repaints the figure's eyes
    ff::Handle<PaintableFigurePart> PaintTargetPartInsteadOfThis;  // a drop paints that one
    std::optional<ff::Color> CurrentSavedColor;                    // absent until painted or loaded

    // Takes the own object's paintable texture when none is set and names the part. The
    // flag has no effect; it is kept for the callers that pass it.
    void Initialize(const std::string& id, bool loadSavedPainting);
    // Remembers the colour; a present colour also goes to the renderer's material.
    void LoadTargetColor(std::optional<ff::Color> color);
    void SavePainting(std::optional<ff::Color> color) { CurrentSavedColor = color; }
    // Rim light on or off over the part's starting colour (only with a paintable texture
    // whose object has a renderer).
    void ShowHighlight();
    void HideHighlight();
    // Before the first paint: the part's colour moves into its surface, so that the paint
    // shows as the colour that is saved, not darkened by the part's starting colour.
    void PrepareForPaint();

    // The colour the part's record holds: the saved colour, else its renderer's material
    // colour; nothing for a part with neither.
    std::optional<ff::Color> ColorToSave() const;
    ff::Color defaultColor() const { return defaultColor_; }

  protected:
    void Awake() override;

  private:
    void TakeOwnTexture();
    void SetRim(float rimMin);

    ff::Color defaultColor_ = ff::Color::White();
    // What the highlight puts back on the material: the starting colour, or white once the
    // surface holds the colour (PrepareForPaint).
    ff::Color materialColor_ = ff::Color::White();
};
