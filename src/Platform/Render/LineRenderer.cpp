/*
 * Keeps the points of a polyline and registers the component while it is enabled. The point count
 * is set first and single points are written after that, or the whole list is replaced at once.
 * WorldPositions turns the stored points into what is to be drawn.
 */
#include "Platform/Render/LineRenderer.h"

#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render/RenderRegistry.h"

namespace ff {

namespace {
using Registry = internal::RenderRegistry<LineRenderer>;
}

void LineRenderer::OnEnable() {
    Registry::Add(this);
}
void LineRenderer::OnDisable() {
    Registry::Remove(this);
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line. Growing the points A, B to four gives A, B, B, B, so the
    // added segments have no length until SetPosition moves them.
    count = std::max(0, count);
    Vector3 fill = positions_.empty() ? Vector3{} : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[index] : Vector3{};
}

void LineRenderer::SetPosition(int index, Vector3 point) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition on '" + gameObject()->name() + "': index " +
                        std::to_string(index) + " is outside 0.." +
                        std::to_string(positionCount() - 1) + "; set the position count first");
        return;
    }
    positions_[index] = point;
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace_) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    Matrix4x4 m = transform().LocalToWorldMatrix();
    for (const Vector3& p : positions_) out.push_back(m.MultiplyPoint3x4(p));
    return out;
}

}  // namespace ff
