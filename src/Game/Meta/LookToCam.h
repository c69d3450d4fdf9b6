#pragma once
// Keeps a label in the scene turned toward the camera, turning only about the x axis.

#include "Platform/Engine/Engine.h"

namespace ff {
class Camera;
}

class LookToCam : public ff::Component {
  public:
    ff::Handle<ff::Camera> mainCam;

  protected:
    void Start() override;
    void Update() override;
};
