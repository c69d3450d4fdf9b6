#pragma once
// A polyline drawn as a flat ribbon that faces the camera (guide lines, trails).

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace ff {

class LineRenderer : public Component {
  public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count);            // new points start at the last one (or the origin)
    Vector3 GetPosition(int index) const;        // out of range reads as the origin
    void SetPosition(int index, Vector3 point);  // out of range is logged and ignored
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }

    // World space (default) or the object's local space.
    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }

    float startWidth() const { return startWidth_; }  // world units
    float endWidth() const { return endWidth_; }
    void SetWidth(float start, float end) {
        startWidth_ = start;
        endWidth_ = end;
    }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }

    // Points in world space, whichever space they are kept in.
    std::vector<Vector3> WorldPositions() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<Vector3> positions_;
    bool useWorldSpace_ = true;
    float startWidth_ = 0.05f;
    float endWidth_ = 0.05f;
    Color startColor_ = Color::White();
    Color endColor_ = Color::White();
};

}  // namespace ff
