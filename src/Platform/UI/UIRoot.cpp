#include "Platform/UI/UIRoot.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectMask.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/VerticalLayout.h"

namespace ff {

namespace internal {

namespace {
void Walk(GameObject& object, const Rect* clip, const CanvasVisitor& visit) {
    if (!object.activeSelf()) return;
    visit(object, clip);
    Rect own;
    if (auto* mask = object.GetComponent<RectMask>(); mask && mask->enabled())
        if (auto* rt = object.GetComponent<RectTransform>()) {
            own = clip ? Intersect(*clip, rt->ScreenRect()) : rt->ScreenRect();
            clip = &own;
        }
    // By index: a visitor must not change the tree, but a copy would cost every frame.
    for (size_t i = 0; i < object.childCount(); ++i) Walk(*object.GetChild(i), clip, visit);
}

void DrawCanvases(DrawList2D& list) {
    LayoutAllCanvases();
    for (Canvas* canvas : Canvas::AllCanvases()) {
        WalkCanvas(*canvas, [&](GameObject& object, const Rect* clip) {
            for (Graphic* g : object.GetComponents<Graphic>()) {
                if (!g->enabled()) continue;
                RectTransform* rt = g->rectTransform();
                if (!rt) continue;
                Rect screen = rt->ScreenRect();
                // Rows scrolled out of their viewport cost nothing.
                if (clip && !Overlaps(screen, *clip)) continue;
                Rect local = rt->rect();
                float scale =
                    local.height > 0 ? screen.height / local.height : canvas->scaleFactor();
                if (clip) list.PushClip(*clip);
                g->Draw(list, screen, scale);
                if (clip) list.PopClip();
            }
        });
    }
}
}  // namespace

void EnsureUIOverlay() {
    static Connection overlay = Renderer::OnDrawOverlay().Subscribe(DrawCanvases);
}

void WalkCanvas(Canvas& canvas, const CanvasVisitor& visit) {
    Walk(*canvas.gameObject(), nullptr, visit);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace internal

void LayoutAllCanvases() {
    for (Canvas* canvas : Canvas::AllCanvases())
        // Parents first: a nested layout then sees its parent's final size.
        internal::WalkCanvas(*canvas, [](GameObject& object, const Rect*) {
            if (auto* layout = object.GetComponent<VerticalLayout>())
                if (layout->enabled()) layout->Apply();
        });
}

}  // namespace ff
