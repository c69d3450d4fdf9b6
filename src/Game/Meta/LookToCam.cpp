/*
 * Turns the object every frame so that its forward axis points away from the camera, with the x
 * difference dropped so that a sideways offset does not turn it.
 */
#include "Game/Meta/LookToCam.h"

#include "Platform/Render/Camera.h"

void LookToCam::Start() {
    mainCam = ff::Camera::main();
}

void LookToCam::Update() {
    ff::Camera* camera = mainCam.Get();
    if (!camera) return;
    const ff::Vector3 self = transform().position();
    const ff::Vector3 cam = camera->transform().position();
    const ff::Vector3 forward{0.0f, self.y - cam.y, self.z - cam.z};
    if (forward.SqrLength() < 1e-10f) return;  // on the camera: no direction to face
    transform().SetRotation(ff::Quaternion::LookRotation(forward, ff::Vector3::Up()));
}
