/*
 * Turns anchors, pivot, offset and size into rectangles by recursing up the chain of parents.
 * CanvasRect works in units of the whole canvas and reports the accumulated scale; ScreenRect
 * multiplies by the canvas factor, while rect divides that scale out again. The links to parent
 * and canvas are cached, but the rectangles are computed on every call.
 */
#include "Platform/UI/RectTransform.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "Platform/UI/Canvas.h"

namespace ff {

void RectTransform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    anchoredPosition_ = {};
    sizeDelta_ = {};
}

void RectTransform::RefreshLinks() const {
    const uint64_t version = gameObject()->scene().StructureVersion();
    if (linksVersion_ == version) return;
    linksVersion_ = version;
    parentRect_ = nullptr;
    // Ancestors without a RectTransform are passed over, so plain grouping objects do not break
    // the chain.
    for (GameObject* p = gameObject()->parent(); p && !parentRect_; p = p->parent())
        parentRect_ = p->GetComponent<RectTransform>();
    canvas_ = gameObject()->GetComponentInParent<Canvas>(true);
    isCanvas_ = gameObject()->GetComponent<Canvas>() != nullptr;
}

RectTransform* RectTransform::parentRect() const {
    RefreshLinks();
    return parentRect_;
}

Canvas* RectTransform::canvas() const {
    RefreshLinks();
    return canvas_;
}

Rect RectTransform::CanvasRect(Vector2& scale) const {
    RefreshLinks();
    // A canvas starts a new chain: it ignores any rectangle above it.
    RectTransform* parent = isCanvas_ ? nullptr : parentRect_;
    Rect p;
    Vector2 parentScale{1, 1};
    if (parent) {
        p = parent->CanvasRect(parentScale);
    } else {
        // The canvas itself spans the whole screen in canvas units.
        Canvas* c = canvas_;
        Vector2 size =
            c ? c->size()
              : Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        p = {0, 0, size.x, size.y};
        if (isCanvas_) {
            scale = {1, 1};
            return p;
        }
    }
    Vector2 aMin{p.x + anchorMin_.x * p.width, p.y + anchorMin_.y * p.height};
    Vector2 aMax{p.x + anchorMax_.x * p.width, p.y + anchorMax_.y * p.height};
    // The parent's rectangle is already scaled, so only the offsets need parentScale. Anchors 0
    // and 1 in a 1000-wide parent with sizeDelta -40 give 960 at scale 1; equal anchors leave
    // sizeDelta alone.
    Vector2 size{aMax.x - aMin.x + sizeDelta_.x * parentScale.x,
                 aMax.y - aMin.y + sizeDelta_.y * parentScale.y};
    Vector2 ref{Lerp(aMin.x, aMax.x, pivot_.x), Lerp(aMin.y, aMax.y, pivot_.y)};
    Vector2 pivotPoint{ref.x + anchoredPosition_.x * parentScale.x,
                       ref.y + anchoredPosition_.y * parentScale.y};
    Vector3 own = transform().localScale();
    size = {size.x * own.x, size.y * own.y};
    scale = {parentScale.x * own.x, parentScale.y * own.y};
    // The corner is derived from the scaled size, which keeps the pivot point fixed while the
    // scale changes.
    return {pivotPoint.x - size.x * pivot_.x, pivotPoint.y - size.y * pivot_.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() const {
    Vector2 scale;
    Rect r = CanvasRect(scale);
    Canvas* c = canvas();
    float f = c ? c->scaleFactor() : 1.0f;
    return {r.x * f, r.y * f, r.width * f, r.height * f};
}

Rect RectTransform::rect() const {
    Vector2 scale;
    Rect r = CanvasRect(scale);
    // An element scaled to zero reports a zero size instead of dividing by zero.
    float w = scale.x != 0 ? r.width / scale.x : 0;
    float h = scale.y != 0 ? r.height / scale.y : 0;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

}  // namespace ff
