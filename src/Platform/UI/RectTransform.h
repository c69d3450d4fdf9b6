#pragma once
// Placement of a UI element inside its parent's rectangle, in canvas units (the reference
// resolution, 1080 x 1920 by default; the canvas scales them to the window).
//
// The anchors are points of the parent rectangle (0..1 each way, bottom-left origin); the
// element's pivot sits at the anchors' reference point plus `anchoredPosition`; its size is
// the distance between the anchors plus `sizeDelta`. The object's transform scale scales the
// element about its pivot (pop-in animations), children included.

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render/DrawList2D.h"

namespace ff {

class Canvas;

class RectTransform : public Component {
  public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetAnchor(Vector2 point) { SetAnchors(point, point); }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot) { pivot_ = pivot; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 position) { anchoredPosition_ = position; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 size) { sizeDelta_ = size; }
    // Anchors at every corner of the parent, no offsets: fills the parent.
    void Stretch();

    // The rectangle relative to the pivot, in canvas units (before scale).
    Rect rect() const;
    // The rectangle in window pixels, bottom-left origin (scales of the chain applied).
    Rect ScreenRect() const;

    RectTransform* parentRect() const;  // the nearest ancestor's, or null at the canvas
    Canvas* canvas() const;             // the nearest canvas above (or on) this object

  private:
    // Rectangle in canvas units of the whole canvas, scaled by the chain of transforms.
    Rect CanvasRect(Vector2& scale) const;
    // The parent rectangle, the canvas and whether this object is one, looked up again only
    // when the scene's structure changed (raw pointers are safe while it stays the same).
    void RefreshLinks() const;

    mutable uint64_t linksVersion_ = ~uint64_t{0};
    mutable RectTransform* parentRect_ = nullptr;
    mutable Canvas* canvas_ = nullptr;
    mutable bool isCanvas_ = false;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace ff
