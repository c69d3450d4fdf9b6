/*
 * Keeps one part's colour consistent while it moves between the material, the paint surface and
 * the saved record. The starting colour is read once on waking; preparing for paint moves the
 * colour into the surface, after which the material's own colour no longer tells what the part
 * looks like. Saving and highlighting therefore depend on whether that move has happened.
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
    // Without a renderer or material, the starting colour stays white.
    if (ff::MeshRenderer* renderer = GetComponent<ff::MeshRenderer>();
        renderer && renderer->HasMaterial())
        defaultColor_ = renderer->sharedMaterial()->color();
    materialColor_ = defaultColor_;
}

void PaintableFigurePart::TakeOwnTexture() {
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

void PaintableFigurePart::PrepareForPaint() {
    ff::PaintableSurface* surface = PaintableTexture.Get();
    // Once the surface has taken the colour, further calls change nothing, so this can run before
    // every stroke.
    if (!surface || surface->tookMaterialColor()) return;
    if (!surface->TakeMaterialColor()) return;
    // From now on the highlight puts back white: its colour reset must not tint the paint.
    materialColor_ = surface->renderer()->material().color();
}

std::optional<ff::Color> PaintableFigurePart::ColorToSave() const {
    // The order matters: a painted or loaded colour wins, then the starting colour if the surface
    // took it, and only then the material.
    if (CurrentSavedColor) return CurrentSavedColor;
    // Its colour lives in the surface now; the material is white.
    if (const ff::PaintableSurface* surface = PaintableTexture.Get();
        surface && surface->tookMaterialColor())
        return defaultColor_;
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
    // Showing and hiding both write the base colour again, so the rim value is the only difference
    // between them.
    material.SetColor(materialColor_);
    material.SetFloat(kRimMin, rimMin);
}
