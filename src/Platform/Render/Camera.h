#pragma once
// A perspective camera component. Looks along its object's forward axis (+Z); screen points
// are window pixels with the origin at the bottom-left corner, x right, y up (the same space
// as `Input`'s touches); a screen point's z is the depth in world units along the forward
// axis.
//
// Every enabled camera on an active object draws, in ascending `depth`; a camera placed under
// another (a "child camera", e.g. one that only draws the front layer) usually clears only
// depth. `Camera::main()` is the first such camera tagged "MainCamera".

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Ray.h"

namespace ff {

enum class CameraClearFlags {
    SolidColor,  // clear colour and depth to `backgroundColor`
    DepthOnly,   // keep what earlier cameras drew, clear depth only
    Nothing,     // clear nothing
};

class Camera : public Component {
  public:
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;

    // Enabled cameras on active objects, by ascending depth (creation order for equal depth).
    static std::vector<Camera*> AllCameras();
    // The same into `out`, which keeps its capacity: no allocation once it has grown.
    static void AllCameras(std::vector<Camera*>& out);
    // The first enabled camera tagged "MainCamera", else the first enabled camera, else null.
    static Camera* main();

    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void SetFieldOfView(float degrees);                 // clamped to 1..179
    // The narrowest screen shape (width / height) the view was framed for; 0 = none. On a
    // narrower screen (a tall phone) the view widens vertically so that the framed width stays
    // in sight; on wider ones the field of view is kept as it is.
    float narrowestAspect() const { return narrowestAspect_; }
    void SetNarrowestAspect(float aspect) { narrowestAspect_ = std::max(aspect, 0.0f); }
    // The vertical field of view the camera draws with on this screen, in degrees.
    float drawnFieldOfView() const;
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    void SetClipPlanes(float nearPlane, float farPlane);  // world units, 0 < near < far
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }
    // Bit n set = objects on layer n are drawn.
    uint32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }

    // Size of the target in pixels (the window; the reference size when headless).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;  // view matrix, no scale
    Matrix4x4 projectionMatrix() const;     // into OpenGL clip space

    // x, y in pixels; z = depth along the forward axis (negative: behind the camera).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // `screen.z` is the depth along the forward axis at which to take the point.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // Viewport points run 0..1 over the target, bottom-left origin; z as for screen points.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // From the camera's position through the screen point (direction normalised).
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const {
        return ScreenPointToRay(Vector2{screen.x, screen.y});
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float fieldOfView_ = 60.0f;
    float narrowestAspect_ = 0.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float depth_ = 0.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color background_ = Color::FromHex(0x314D79);
    uint32_t cullingMask_ = kEverything;
    uint64_t order_ = 0;  // registration order, breaks depth ties
};

}  // namespace ff
