/*
 * Holds the flat colour of one part and puts it on the part's material. Awake notes the starting
 * colour, LoadTargetColor replaces it with a saved one, and ColorToSave reads back what the record
 * should keep. The highlight works on the material of the paintable surface's renderer.
 */
#include "Game/Crafting/PaintableFigurePart.h"

#include "Platform/Render/MeshRenderer.h"

namespace {
constexpr const char* kRimMin = "_RimMin";
constexpr float kRimShown = 0.0f;
constexpr float kRimHidden = 2.0f;
}  // namespace

void PaintableFigurePart::Awake() {
    TakeOwnTexture();
    if (ff::MeshRenderer* renderer = GetComponent<ff::MeshRenderer>();
        renderer && renderer->HasMaterial())
        defaultColor_ = renderer->sharedMaterial()->color();
}

void PaintableFigurePart::TakeOwnTexture() {
    // Runs from both Awake and Initialize, so a surface that is already set has to stay.
    if (!PaintableTexture) PaintableTexture = GetComponent<ff::PaintableSurface>();
}

void PaintableFigurePart::Initialize(const std::string& id, bool /*loadSavedPainting*/) {
    TakeOwnTexture();
    ID = id;
}

void PaintableFigurePart::LoadTargetColor(std::optional<ff::Color> color) {
    CurrentSavedColor = color;
    // An absent colour clears the saved one but leaves the material as it is.
    if (!color) return;
    if (ff::MeshRenderer* renderer = GetComponent<ff::MeshRenderer>())
        renderer->material().SetColor(*color);
}

std::optional<ff::Color> PaintableFigurePart::ColorToSave() const {
    if (CurrentSavedColor) return CurrentSavedColor;
    if (ff::MeshRenderer* renderer = GetComponent<ff::MeshRenderer>();
        renderer && renderer->HasMaterial())
        return renderer->sharedMaterial()->color();
    return std::nullopt;
}

void PaintableFigurePart::ShowHighlight() {
    SetRim(kRimShown);
}

void PaintableFigurePart::HideHighlight() {
    SetRim(kRimHidden);
}

void PaintableFigurePart::SetRim(float rimMin) {
    ff::PaintableSurface* surface = PaintableTexture.Get();
    ff::MeshRenderer* renderer = surface ? surface->renderer() : nullptr;
    if (!renderer) return;
    ff::Material& material = renderer->material();
    // Hiding writes the starting colour too, so a loaded colour on this same material has to be
    // applied again afterwards.
    material.SetColor(defaultColor_);
    material.SetFloat(kRimMin, rimMin);
}
