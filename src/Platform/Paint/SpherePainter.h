#pragma once
// Paints a sphere around its own position onto the surfaces it is limited to, every frame
// while it exists (in LateUpdate, after the frame's movement). Surfaces not in its target
// list are never touched, however close they are.
//
//   auto* painter = GameObject::Create("Painter", turntable)->AddComponent<SpherePainter>();
//   painter->transform().SetPosition(hitPoint);
//   painter->SetColor(Color::Red());
//   painter->SetRadius(0.25f);
//   painter->AddTarget(part->GetComponent<PaintableSurface>());
//
// The radius is in the painter's own units: its world radius grows with its scale (the
// largest axis). Each painter is one stroke: where strokes overlap, the later painter wins.

#include <cstdint>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Paint/PaintableSurface.h"

namespace ff {

class SpherePainter : public Component {
  public:
    SpherePainter() : stroke_(PaintableSurface::NewStroke()) {}

    float radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius < 0 ? 0 : radius; }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float WorldRadius() const;

    // The only surfaces this painter may paint; destroyed ones drop out.
    void AddTarget(PaintableSurface* surface);
    void SetTargets(const std::vector<PaintableSurface*>& surfaces);
    void ClearTargets() { targets_.clear(); }
    std::vector<PaintableSurface*> targets() const;

    // Optional growth each frame: radius = lerp(radius, targetRadius, clamp01(rate x dt)).
    void SetGrowth(float targetRadius, float ratePerSecond);
    void StopGrowth() { growing_ = false; }

    // Paints the targets now; returns the vertices that changed colour. A target whose
    // sphere, colour and placement are as at its last paint is skipped.
    size_t PaintNow();

  protected:
    void LateUpdate() override;

  private:
    struct Target {
        Handle<PaintableSurface> surface;
        // What the last paint of this surface used.
        bool painted = false;
        uint64_t epoch = 0;
        Vector3 localCenter;
        Vector3 surfaceScale;
        float worldRadius = 0;
        Color color;
    };

    float radius_ = 0.25f;
    Color color_ = Color::White();
    uint64_t stroke_;
    bool growing_ = false;
    float growTarget_ = 0;
    float growRate_ = 0;
    std::vector<Target> targets_;
};

}  // namespace ff
