#pragma once
// On enemy templates: gives each spawned enemy one random colour pattern. Entry k of every
// alternatives list belongs to pattern k.

#include <memory>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Material.h"

class EnemyFigureColorizer : public ff::Component {
  public:
    struct MaterialAlternative {
        std::shared_ptr<ff::Material> Material;  // matched by name
        std::vector<std::shared_ptr<ff::Material>> AlternativeMaterials;
    };

    ff::Handle<ff::GameObject> RendererParent;  // root of the renderers to recolour
    int SelectedColorPaternNo = -1;             // -1 until a pattern was drawn
    std::vector<MaterialAlternative> MaterialAlternatives;

    // Draws a pattern and recolours; nothing without alternatives. Runs once, when the
    // figure first becomes active.
    void Colorize();

  protected:
    void OnEnable() override;

  private:
    bool colorized_ = false;
};
