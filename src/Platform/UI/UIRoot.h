#pragma once
// Private: the UI's hook into the renderer's overlay, and the depth-first walk of a canvas
// that drawing and pointer hits share (so what is drawn on top is what is hit first).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Platform/Render/DrawList2D.h"

namespace ff {
class Canvas;
class GameObject;
class Graphic;
class RectTransform;
class VerticalLayout;
}  // namespace ff

namespace ff::internal {

// Subscribes the UI to the renderer's overlay once.
void EnsureUIOverlay();

// What a walk of a canvas' tree finds, flattened in walk order: every active object with its
// graphics, mask and layout. Kept until the scene's structure changes, so that a frame walks
// an array instead of looking components up (raw pointers are safe while it is kept: any
// destroy changes the structure).
struct CanvasWalk {
    struct Entry {
        GameObject* object;
        RectTransform* mask;     // the rectangle of an enabled RectMask on it, or null
        VerticalLayout* layout;  // null when none
        uint32_t subtreeEnd;     // index past its last descendant
        uint32_t firstGraphic, graphicCount;
    };
    uint64_t version = ~uint64_t{0};
    std::vector<Entry> entries;
    std::vector<Graphic*> graphics;
    std::vector<std::pair<uint32_t, Rect>> clips;  // scratch for the walk: (end, clip)
};

// Calls `visit` for every active object of the canvas' tree, a parent before its children,
// with its graphics and the clip of the masks above it (null when none clips it).
using CanvasVisitor =
    std::function<void(GameObject&, std::span<Graphic* const> graphics, const Rect* clip)>;
void WalkCanvas(Canvas& canvas, const CanvasVisitor& visit);
// The canvas' walk, rebuilt first when the scene's structure changed.
CanvasWalk& CurrentWalk(Canvas& canvas);

// Whether two rectangles overlap (touching edges do not).
bool Overlaps(const Rect& a, const Rect& b);
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace ff::internal
