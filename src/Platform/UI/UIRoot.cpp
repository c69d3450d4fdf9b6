/*
 * Flattens each canvas' object tree into an array, then walks it to lay out and draw the UI. A
 * frame applies the layouts first, then visits the active canvases and adds the enabled graphics
 * that their clip leaves visible, in tree order. Both passes share one canvas list and the array
 * cached on each canvas, which is rebuilt only after the scene's structure version changes.
 */
#include "Platform/UI/UIRoot.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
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

// Appends the object before its children, so an entry's descendants follow it without a gap. An
// inactive object returns at once and hides its whole subtree.
void Collect(GameObject& object, CanvasWalk& walk) {
    if (!object.activeSelf()) return;
    const uint32_t index = static_cast<uint32_t>(walk.entries.size());
    CanvasWalk::Entry entry{
        &object, nullptr, nullptr, 0, static_cast<uint32_t>(walk.graphics.size()), 0};
    for (const auto& component : object.components()) {
        if (auto* g = dynamic_cast<Graphic*>(component.get())) {
            walk.graphics.push_back(g);
            ++entry.graphicCount;
        }
    }
    if (auto* mask = object.GetComponent<RectMask>(); mask && mask->enabled())
        entry.mask = object.GetComponent<RectTransform>();
    entry.layout = object.GetComponent<VerticalLayout>();
    walk.entries.push_back(entry);
    // By index: nothing here changes the tree, and a copy would cost every rebuild.
    for (size_t i = 0; i < object.childCount(); ++i) Collect(*object.GetChild(i), walk);
    // Written through the index because the recursion may have reallocated the vector. A leaf at
    // index 4 gets 5.
    walk.entries[index].subtreeEnd = static_cast<uint32_t>(walk.entries.size());
}

std::vector<Canvas*>& CanvasList() {
    static std::vector<Canvas*> list;  // reused: no allocation per frame
    return list;
}

void DrawCanvases(DrawList2D& list) {
    // Must come before the walk, since layouts change the rectangles read below.
    LayoutAllCanvases();
    std::vector<Canvas*>& canvases = CanvasList();
    Canvas::CollectActive(canvases);
    for (Canvas* canvas : canvases) {
        WalkCanvas(*canvas, [&](GameObject&, std::span<Graphic* const> graphics, const Rect* clip) {
            for (Graphic* g : graphics) {
                // The cached walk also holds disabled graphics, so this is tested on every draw.
                if (!g->enabled()) continue;
                RectTransform* rt = g->rectTransform();
                if (!rt) continue;
                Rect screen = rt->ScreenRect();
                // Rows scrolled out of their viewport cost nothing.
                if (clip && !Overlaps(screen, *clip)) continue;
                Rect local = rt->rect();
                // Combines the canvas factor with the transform scales: 100 units at scale 0.5 and
                // factor 2 cover 100 pixels, giving 1. A zero height falls back to the canvas
                // factor.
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

CanvasWalk& CurrentWalk(Canvas& canvas) {
    CanvasWalk& walk = canvas.walk_;
    const uint64_t version = canvas.gameObject()->scene().StructureVersion();
    if (walk.version != version) {
        walk.entries.clear();
        walk.graphics.clear();
        Collect(*canvas.gameObject(), walk);
        walk.version = version;
    }
    return walk;
}

void EnsureUIOverlay() {
    // The function-local static subscribes on the first call only and holds the connection until
    // the program exits.
    static Connection overlay = Renderer::OnDrawOverlay().Subscribe(DrawCanvases);
}

void WalkCanvas(Canvas& canvas, const CanvasVisitor& visit) {
    CanvasWalk& walk = CurrentWalk(canvas);
    // A stack of (subtree end, clip) pairs. A mask at index 2 with subtreeEnd 5 clips entries 3
    // and 4 and is popped at 5, before that entry is visited.
    walk.clips.clear();
    for (uint32_t i = 0; i < walk.entries.size(); ++i) {
        const CanvasWalk::Entry& entry = walk.entries[i];
        while (!walk.clips.empty() && walk.clips.back().first <= i) walk.clips.pop_back();
        const Rect* clip = walk.clips.empty() ? nullptr : &walk.clips.back().second;
        visit(*entry.object, {walk.graphics.data() + entry.firstGraphic, entry.graphicCount}, clip);
        // Pushed after the visit, so a mask clips its descendants but not the graphics on its own
        // object.
        if (entry.mask) {
            Rect own = clip ? Intersect(*clip, entry.mask->ScreenRect()) : entry.mask->ScreenRect();
            walk.clips.emplace_back(entry.subtreeEnd, own);
        }
    }
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Disjoint rectangles give a zero size rather than a negative one, and Overlaps then finds
    // nothing inside such a clip.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace internal

void LayoutAllCanvases() {
    std::vector<Canvas*>& canvases = internal::CanvasList();
    Canvas::CollectActive(canvases);
    for (Canvas* canvas : canvases)
        // Parents first: a nested layout then sees its parent's final size.
        for (const internal::CanvasWalk::Entry& entry : internal::CurrentWalk(*canvas).entries)
            if (entry.layout && entry.layout->enabled()) entry.layout->Apply();
}

}  // namespace ff
