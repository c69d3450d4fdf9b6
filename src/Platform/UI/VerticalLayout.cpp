/*
 * Stacks the active children that have a RectTransform by rewriting their anchors, pivot, size and
 * position in one pass, while a running distance from the top edge adds up to the content height.
 */
#include "Platform/UI/VerticalLayout.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace ff {

void VerticalLayout::Apply() {
    auto* self = gameObject()->GetComponent<RectTransform>();
    if (!self) return;
    Rect own = self->rect();
    float innerWidth = own.width - padding.left - padding.right;
    float y = padding.top;  // distance from the top edge
    bool first = true;
    for (GameObject* child : gameObject()->children()) {
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (!first) y += spacing;
        first = false;
        Vector2 size = rt->sizeDelta();
        float width = controlChildWidth ? innerWidth : size.x;
        float height = size.y;
        if (controlChildHeight)
            if (auto* g = child->GetComponent<Graphic>()) height = g->PreferredHeight(width);
        // Children hang from the top-left corner so that the parent's size does not move them.
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({width, height});
        // With an inner width of 200, a 100-wide child and alignment 0.5, x is 50 past the left
        // padding.
        float x = padding.left + (innerWidth - width) * childAlignment;
        // Negated because y grows upwards from the top-left anchor.
        rt->SetAnchoredPosition({x, -y});
        y += height;
    }
    contentHeight_ = y + padding.bottom;
    // Matches the content height exactly only while this object's vertical anchors coincide, as
    // sizeDelta is added to their distance.
    if (fitHeightToContent) self->SetSizeDelta({self->sizeDelta().x, contentHeight_});
}

}  // namespace ff
