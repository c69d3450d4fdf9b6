#include "Platform/UI/UIRoot.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/VerticalLayout.h"

namespace ff {

namespace internal {

namespace {
void Walk(GameObject& object, const std::function<void(GameObject&)>& visit) {
    if (!object.activeSelf()) return;
    visit(object);
    // By index: a visitor must not change the tree, but a copy would cost every frame.
    for (size_t i = 0; i < object.childCount(); ++i) Walk(*object.GetChild(i), visit);
}

void DrawCanvases(DrawList2D& list) {
    LayoutAllCanvases();
    for (Canvas* canvas : Canvas::AllCanvases()) {
        WalkCanvas(*canvas, [&](GameObject& object) {
            for (Graphic* g : object.GetComponents<Graphic>()) {
                if (!g->enabled()) continue;
                RectTransform* rt = g->rectTransform();
                if (!rt) continue;
                Rect screen = rt->ScreenRect();
                Rect local = rt->rect();
                float scale =
                    local.height > 0 ? screen.height / local.height : canvas->scaleFactor();
                g->Draw(list, screen, scale);
            }
        });
    }
}
}  // namespace

void EnsureUIOverlay() {
    static Connection overlay = Renderer::OnDrawOverlay().Subscribe(DrawCanvases);
}

void WalkCanvas(Canvas& canvas, const std::function<void(GameObject&)>& visit) {
    Walk(*canvas.gameObject(), visit);
}

}  // namespace internal

void LayoutAllCanvases() {
    for (Canvas* canvas : Canvas::AllCanvases())
        // Parents first: a nested layout then sees its parent's final size.
        internal::WalkCanvas(*canvas, [](GameObject& object) {
            if (auto* layout = object.GetComponent<VerticalLayout>())
                if (layout->enabled()) layout->Apply();
        });
}

}  // namespace ff
