#pragma once
// The root of a screen UI: scales canvas units (the reference resolution) to window pixels
// and draws its tree over the scene, in depth-first order (a parent under its children).
// Canvases draw in ascending `sortingOrder`, creation order for ties.

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/UIRoot.h"

namespace ff {

class Canvas : public Component {
  public:
    // Active, enabled canvases by ascending sorting order.
    static std::vector<Canvas*> AllCanvases();
    // The same into `out` (cleared first), which keeps its capacity from frame to frame.
    static void CollectActive(std::vector<Canvas*>& out);

    Vector2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 size) { reference_ = size; }
    // 0 = fit the width, 1 = fit the height, in between blends in log space.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = Clamp01(match); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Window pixels per canvas unit.
    float scaleFactor() const;
    // Size of the canvas in canvas units (the window divided by the scale).
    Vector2 size() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend internal::CanvasWalk& internal::CurrentWalk(Canvas& canvas);

    internal::CanvasWalk walk_;
    Vector2 reference_{1080, 1920};
    float match_ = 0.5f;
    int sortingOrder_ = 0;
    uint64_t order_ = 0;
};

}  // namespace ff
