#pragma once
// Private: the UI's hook into the renderer's overlay, and the depth-first walk of a canvas
// that drawing and pointer hits share (so what is drawn on top is what is hit first).

#include <functional>

#include "Platform/Render/DrawList2D.h"

namespace ff {
class Canvas;
class GameObject;
}  // namespace ff

namespace ff::internal {

// Subscribes the UI to the renderer's overlay once.
void EnsureUIOverlay();

// Calls `visit` for every active object of the canvas' tree, a parent before its children,
// with the clip of the masks above it (null when none clips it).
using CanvasVisitor = std::function<void(GameObject&, const Rect* clip)>;
void WalkCanvas(Canvas& canvas, const CanvasVisitor& visit);

// Whether two rectangles overlap (touching edges do not).
bool Overlaps(const Rect& a, const Rect& b);
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace ff::internal
