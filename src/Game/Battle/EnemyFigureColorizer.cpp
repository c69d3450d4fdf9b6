/*
 * Gives an enemy one random colour pattern the first time it is enabled, by swapping the shared
 * materials of the renderers under its root. One drawn number indexes the alternatives of every
 * matching material, which keeps the parts of a figure in the same pattern.
 */
#include "Game/Battle/EnemyFigureColorizer.h"

#include <algorithm>

#include "Platform/Render/MeshRenderer.h"

namespace {

// A renderer's own copy of a material carries this suffix on its name.
constexpr std::string_view kInstanceSuffix = " (Instance)";

// "Chest" matches "Chest" and "Chest (Instance)", but not "Chest2".
bool SameMaterial(const std::string& rendererMaterial, const std::string& alternative) {
    return rendererMaterial == alternative ||
           rendererMaterial == alternative + std::string(kInstanceSuffix);
}

}  // namespace

void EnemyFigureColorizer::OnEnable() {
    if (!colorized_) Colorize();
}

void EnemyFigureColorizer::Colorize() {
    // Set before the early returns, so a figure without usable alternatives is not tried again on
    // the next enable.
    colorized_ = true;
    if (MaterialAlternatives.empty() || !MaterialAlternatives.front().Material) return;
    // One pattern number indexes every list, so only patterns that all lists have count.
    size_t patterns = MaterialAlternatives.front().AlternativeMaterials.size();
    for (const MaterialAlternative& a : MaterialAlternatives)
        patterns = std::min(patterns, a.AlternativeMaterials.size());
    if (patterns == 0) return;
    // Lists of 3, 2 and 4 alternatives leave two common patterns, so the draw gives 0 or 1.
    SelectedColorPaternNo = ff::Random::Range(0, static_cast<int>(patterns));
    ff::GameObject* root = RendererParent.Get() ? RendererParent.Get() : gameObject();
    for (ff::MeshRenderer* renderer : root->GetComponentsInChildren<ff::MeshRenderer>(true)) {
        if (!renderer->HasMaterial()) continue;
        const std::string& name = renderer->sharedMaterial()->name();
        auto match = std::find_if(MaterialAlternatives.begin(), MaterialAlternatives.end(),
                                  [&name](const MaterialAlternative& a) {
                                      return a.Material && SameMaterial(name, a.Material->name());
                                  });
        if (match != MaterialAlternatives.end())
            renderer->SetSharedMaterial(match->AlternativeMaterials[SelectedColorPaternNo]);
    }
}
