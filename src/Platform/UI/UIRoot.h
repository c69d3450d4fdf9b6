#pragma once
// Private: the UI's hook into the renderer's overlay, and the depth-first walk of a canvas
// that drawing and pointer hits share (so what is drawn on top is what is hit first).

#include <functional>

namespace ff {
class Canvas;
class GameObject;
}  // namespace ff

namespace ff::internal {

// Subscribes the UI to the renderer's overlay once.
void EnsureUIOverlay();

// Calls `visit` for every active object of the canvas' tree, a parent before its children.
void WalkCanvas(Canvas& canvas, const std::function<void(GameObject&)>& visit);

}  // namespace ff::internal
