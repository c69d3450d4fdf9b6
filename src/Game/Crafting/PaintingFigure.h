#pragma once
// Model roots of the crafting stages that carry paint: the painting model (painted in the
// drop-painting stage, writes the colour record) and the posing model (reads it).

#include <string>
#include <vector>

#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Platform/Engine/Engine.h"

class PaintingFigure : public ff::Component {
  public:
    std::string ID;                                // the figure instance ID
    PaintablePartList PaintableParts;              // index order; filled from the model when empty
    ff::Handle<PaintableFigurePart> BlackEyePart;  // repainted after a PaintEyes part
    ff::Handle<PaintableFigurePart> WhiteEyePart;
    ff::Handle<PaintableFigurePart> EyeColorPart;
    ff::Handle<ff::GameObject> HeadPos;  // target of the head zoom; may be absent

    // Names the parts after `id` and loads the figure's colour record.
    void Initialize(const std::string& id);
    void LoadPaintingsForPaintableParts();
    void SavePaintingsForPaintableParts();
};

class PosingFigure : public ff::Component {
  public:
    std::string ID;
    PaintablePartList PaintableParts;
    std::vector<ff::Handle<ff::GameObject>> RigParents;  // roots of the posable rig

    void Initialize(const std::string& id);
    void LoadPaintingsForPaintableParts();
};
