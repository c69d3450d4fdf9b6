/*
 * Paints one sphere onto a list of surfaces, doing work just where something changed. LateUpdate
 * first moves the radius if growth is on, then PaintNow compares each target with the values
 * remembered from its last paint and calls PaintSphere on those that differ, using the stroke
 * number this painter got when it was made.
 */
#include "Platform/Paint/SpherePainter.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace ff {

float SpherePainter::WorldRadius() const {
    Vector3 s = transform().lossyScale();
    // fabs keeps mirrored scales working: radius 0.25 with scale (1, -4, 2) gives 1.0.
    return radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

void SpherePainter::AddTarget(PaintableSurface* surface) {
    if (!surface) return;
    for (const auto& t : targets_)
        if (t.surface == surface) return;
    Target target;
    target.surface = surface;
    targets_.push_back(target);
}

void SpherePainter::SetTargets(const std::vector<PaintableSurface*>& surfaces) {
    targets_.clear();
    for (PaintableSurface* s : surfaces) AddTarget(s);
}

std::vector<PaintableSurface*> SpherePainter::targets() const {
    std::vector<PaintableSurface*> out;
    for (const auto& t : targets_)
        if (PaintableSurface* s = t.surface.Get()) out.push_back(s);
    return out;
}

void SpherePainter::SetGrowth(float targetRadius, float ratePerSecond) {
    growing_ = true;
    growTarget_ = targetRadius;
    growRate_ = ratePerSecond;
}

size_t SpherePainter::PaintNow() {
    // Must come first, as the loop uses Get() without a null test.
    std::erase_if(targets_, [](const Target& t) { return !t.surface.IsValid(); });
    const Vector3 center = transform().position();
    const float worldRadius = WorldRadius();
    size_t changed = 0;
    for (Target& t : targets_) {
        PaintableSurface* surface = t.surface.Get();
        const Transform& st = surface->transform();
        const Vector3 localCenter = st.InverseTransformPoint(center);
        const Vector3 scale = st.lossyScale();
        // The centre is compared in the surface's own space, so a painter and a surface that move
        // together can be skipped.
        if (t.painted && t.epoch == surface->epoch() && t.localCenter == localCenter &&
            t.surfaceScale == scale && t.worldRadius == worldRadius && t.color == color_)
            continue;
        changed += surface->PaintSphere(center, worldRadius, color_, PaintSpace::World, stroke_);
        t.painted = true;
        // Read after painting, because the sync inside PaintSphere may have raised it.
        t.epoch = surface->epoch();
        t.localCenter = localCenter;
        t.surfaceScale = scale;
        t.worldRadius = worldRadius;
        t.color = color_;
    }
    return changed;
}

void SpherePainter::LateUpdate() {
    // From 0.25 towards 1.25 at rate 2 and a 0.1 s frame, the share is 0.2 and the radius becomes
    // 0.45; the clamp stops a long frame from overshooting.
    if (growing_) SetRadius(Lerp(radius_, growTarget_, Clamp01(growRate_ * Time::DeltaTime())));
    PaintNow();
}

}  // namespace ff
