/*
 * Picks which cameras draw and in what order, and converts points between world, viewport and
 * window pixels. Enabling a camera puts it in a shared registry, which the queries filter again by
 * active state. The projection matrix and the point conversions both take their shape from
 * drawnFieldOfView() and aspect(), so a point picked on screen matches what is drawn there; change
 * one side and the other must follow.
 */
#include "Platform/Render/Camera.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render/RenderRegistry.h"

namespace ff {

namespace {
using Registry = internal::RenderRegistry<Camera>;
uint64_t g_nextOrder = 0;
}  // namespace

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : Registry::Items())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // The creation order breaks ties, so a plain sort keeps the order stable without the
    // buffer stable_sort allocates.
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->order_ < b->order_;
    });
}

// A tagged camera ends the search at once; the first active one is only remembered as the fallback
// when no tag matches. Depth plays no part here.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Registry::Items()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() {
    // A new number on each enable, so a camera switched off and on again sorts after others of
    // equal depth.
    order_ = ++g_nextOrder;
    Registry::Add(this);
}

void Camera::OnDisable() {
    Registry::Remove(this);
}

void Camera::SetFieldOfView(float degrees) {
    fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Written as a negated test so that NaN planes are refused too.
    if (!(nearPlane > 0 && farPlane > nearPlane)) {
        Debug::LogError("Camera.SetClipPlanes: need 0 < near < far; kept the old planes");
        return;
    }
    near_ = nearPlane;
    far_ = farPlane;
}

// At least 1, so that aspect() and ScreenToWorldPoint never divide by zero.
int Camera::pixelWidth() const {
    return std::max(1, Screen::Width());
}
int Camera::pixelHeight() const {
    return std::max(1, Screen::Height());
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's placement without scale, so a scaled parent never distorts the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

float Camera::drawnFieldOfView() const {
    const float shape = aspect();
    if (narrowestAspect_ <= 0 || shape >= narrowestAspect_) return fieldOfView_;
    // The width in sight goes with tan(half angle) x shape, so the tangent grows as the shape
    // shrinks. With 60 degrees framed for 0.5625 on a 0.45 screen: 0.577 x 0.5625 / 0.45 = 0.722,
    // which gives about 71.6 degrees.
    const float tanHalf = std::tan(fieldOfView_ * kDeg2Rad * 0.5f) * narrowestAspect_ / shape;
    return std::min(2.0f * std::atan(tanHalf) / kDeg2Rad, 179.0f);
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(drawnFieldOfView(), aspect(), near_, far_);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Quaternion inv = transform().rotation().Inverse();
    Vector3 v = inv * (world - transform().position());
    float tanHalf = std::tan(drawnFieldOfView() * kDeg2Rad * 0.5f);
    // A point on the camera plane has no projection; push it just in front to stay finite.
    float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    float ndcX = v.x / (z * tanHalf * aspect());
    float ndcY = v.y / (z * tanHalf);
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    float tanHalf = std::tan(drawnFieldOfView() * kDeg2Rad * 0.5f);
    float ndcX = viewport.x * 2 - 1;
    float ndcY = viewport.y * 2 - 1;
    // At depth 0 x and y vanish and the result is the camera's own position.
    Vector3 v{ndcX * tanHalf * aspect() * viewport.z, ndcY * tanHalf * viewport.z, viewport.z};
    return transform().position() + transform().rotation() * v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * pixelWidth(), vp.y * pixelHeight(), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint({screen.x / pixelWidth(), screen.y / pixelHeight(), screen.z});
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    // Depth 1 is arbitrary: other positive depths give the same direction.
    Vector3 onFarSide = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    Vector3 origin = transform().position();
    return Ray(origin, (onFarSide - origin).Normalized());
}

}  // namespace ff
