/*
 * Animates the painting stage's feedback. Fill sets both weights to 100 and tweens them to 0 at
 * different speeds, and each update calls ApplyWeights, which turns them into scales around the
 * rest sizes taken on the first fill.
 */
#include "Game/Crafting/ColorDrop.h"

#include "Platform/Tween/Tween.h"

namespace {
constexpr float kFillSeconds = 0.3f;
constexpr float kRubberSeconds = 0.7f;
constexpr float kWobble = 0.004f;  // scale change per weight point
}  // namespace

void ColorDrop::Fill(ff::Color color) {
    // Taken once only: a later fill can arrive in mid-wobble, and sizes read then would make the
    // drop drift from its true size.
    if (!restTaken_) {
        // The wobble works around the meshes' own sizes.
        if (ff::GameObject* fill = ColorFillMesh.Get()) restFill_ = fill->transform().localScale();
        if (ff::GameObject* skin = DropRubber.Get()) restSkin_ = skin->transform().localScale();
        restTaken_ = true;
    }
    CurrentColor = color;
    if (FillColorMaterial) FillColorMaterial->SetColor(color);
    ff::Tween::Kill(this);
    colorFill_ = 100;
    dropRubber_ = 100;
    ApplyWeights();
    ff::Tween::Float(this, &colorFill_, 0, kFillSeconds).OnUpdate([this] { ApplyWeights(); });
    ff::Tween::Float(this, &dropRubber_, 0, kRubberSeconds).OnUpdate([this] { ApplyWeights(); });
}

void ColorDrop::ApplyWeights() {
    if (ff::GameObject* fill = ColorFillMesh.Get()) {
        // Weight 100 gives 1 - 0.004 * 100 * 0.5 = 0.8 of the rest size, weight 0 the full size.
        const float s = 1.0f - kWobble * colorFill_ * 0.5f;
        fill->transform().SetLocalScale(restFill_ * s);
    }
    if (ff::GameObject* skin = DropRubber.Get()) {
        // At weight 100 w is 0.4, so the skin is 1.4 times as wide and deep and 0.76 times as
        // high.
        const float w = kWobble * dropRubber_;
        skin->transform().SetLocalScale(
            {restSkin_.x * (1 + w), restSkin_.y * (1 - w * 0.6f), restSkin_.z * (1 + w)});
    }
}

void ColorDropPalette::Awake() {
    if (!Renderer) Renderer = gameObject()->GetComponent<ff::MeshRenderer>();
    restScale_ = transform().localScale();
}

void ColorDropPalette::Selected() {
    ff::Transform& t = transform();
    ff::Tween::Kill(t);
    // A pulse cut short leaves the pot enlarged, so the next one starts from the rest size.
    t.SetLocalScale(restScale_);
    ff::Tween::NewSequence()
        .Append(ff::Tween::Scale(t, restScale_ * 1.2f, 0.1f))
        .Append(ff::Tween::Scale(t, restScale_, 0.35f).SetEase(ff::Ease::OutElastic));
}

void PaintSplashParticle::ChangeParticleColor(ff::Color color, bool showExtraParticle) {
    for (const auto& p : Particles)
        if (p) {
            p->SetStartColor(color);
            p->Play();
        }
    if (ff::GameObject* extra = ExtraParticleObject.Get()) extra->SetActive(showExtraParticle);
}
