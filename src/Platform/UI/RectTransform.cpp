#include "Platform/UI/RectTransform.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"

namespace ff {

void RectTransform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    anchoredPosition_ = {};
    sizeDelta_ = {};
}

RectTransform* RectTransform::parentRect() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>(true);
}

Rect RectTransform::CanvasRect(Vector2& scale) const {
    RectTransform* parent = gameObject()->GetComponent<Canvas>() ? nullptr : parentRect();
    Rect p;
    Vector2 parentScale{1, 1};
    if (parent) {
        p = parent->CanvasRect(parentScale);
    } else {
        // The canvas itself spans the whole screen in canvas units.
        Canvas* c = canvas();
        Vector2 size =
            c ? c->size()
              : Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        p = {0, 0, size.x, size.y};
        if (gameObject()->GetComponent<Canvas>()) {
            scale = {1, 1};
            return p;
        }
    }
    Vector2 aMin{p.x + anchorMin_.x * p.width, p.y + anchorMin_.y * p.height};
    Vector2 aMax{p.x + anchorMax_.x * p.width, p.y + anchorMax_.y * p.height};
    Vector2 size{aMax.x - aMin.x + sizeDelta_.x * parentScale.x,
                 aMax.y - aMin.y + sizeDelta_.y * parentScale.y};
    Vector2 ref{Lerp(aMin.x, aMax.x, pivot_.x), Lerp(aMin.y, aMax.y, pivot_.y)};
    Vector2 pivotPoint{ref.x + anchoredPosition_.x * parentScale.x,
                       ref.y + anchoredPosition_.y * parentScale.y};
    Vector3 own = transform().localScale();
    size = {size.x * own.x, size.y * own.y};
    scale = {parentScale.x * own.x, parentScale.y * own.y};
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
    float w = scale.x != 0 ? r.width / scale.x : 0;
    float h = scale.y != 0 ? r.height / scale.y : 0;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

}  // namespace ff
