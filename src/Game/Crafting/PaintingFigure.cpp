/*
 * Connects the painting and posing models to the figure's shared colour record; both name their
 * parts and load from it, and the painting model can also write it.
 */
#include "Game/Crafting/PaintingFigure.h"

void PaintingFigure::Initialize(const std::string& id) {
    ID = id;
    // Naming comes first, because loading finds entries by part ID.
    FigurePaint::NameParts(*gameObject(), id, PaintableParts, false);
    LoadPaintingsForPaintableParts();
}

void PaintingFigure::LoadPaintingsForPaintableParts() {
    FigurePaint::LoadColors(ID, PaintableParts);
}

void PaintingFigure::SavePaintingsForPaintableParts() {
    FigurePaint::SaveColors(ID, PaintableParts);
}

void PosingFigure::Initialize(const std::string& id) {
    ID = id;
    FigurePaint::NameParts(*gameObject(), id, PaintableParts, true);
    LoadPaintingsForPaintableParts();
}

void PosingFigure::LoadPaintingsForPaintableParts() {
    FigurePaint::LoadColors(ID, PaintableParts);
}
