#pragma once
// The pieces of the drop-painting stage that the player sees: the colour drop carried by the
// finger, the colour pots and the splash a drop makes when it bursts.

#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"

// The blob under the finger. Its two shape weights are animated on every fill; with no
// blend-shape meshes the drop wobbles its scale by the same weights instead.
class ColorDrop : public ff::Component {
  public:
    ff::Color CurrentColor = ff::Color::White();
    std::shared_ptr<ff::Material> FillColorMaterial;
    ff::Handle<ff::GameObject> ColorFillMesh;
    ff::Handle<ff::GameObject> DropRubber;

    void Fill(ff::Color color);
    void ResetFill() {}

    float colorFillBlendshapeValue() const { return colorFill_; }
    float dropRubberBlendshapeValue() const { return dropRubber_; }

  private:
    void ApplyWeights();

    float colorFill_ = 0;
    float dropRubber_ = 0;
    bool restTaken_ = false;
    ff::Vector3 restFill_{1, 1, 1};
    ff::Vector3 restSkin_{1, 1, 1};
};

// One colour pot.
class ColorDropPalette : public ff::Component {
  public:
    ff::Color Color = ff::Color::White();
    ff::Handle<ff::MeshRenderer> Renderer;  // the own object's when not set

    // The pot jiggles when a drop is taken from it.
    void Selected();

  protected:
    void Awake() override;

  private:
    ff::Vector3 restScale_{1, 1, 1};
};

class PaintSplashParticle : public ff::Component {
  public:
    std::vector<ff::Handle<ff::ParticleBurst>> Particles;
    ff::Handle<ff::GameObject> ExtraParticleObject;

    void ChangeParticleColor(ff::Color color, bool showExtraParticle);
};
