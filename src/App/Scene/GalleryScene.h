#pragma once
// The figure gallery: every shipped figure kind's fighter side by side on a pedestal, with its
// name, its power and its package picture. Logs one line per kind shown:
//   gallery: <kind ID> "<name>" power <P>
// Needs only the renderer in the engine; refused figure-kind files are logged and left out.

#include "Platform/Engine/Scene.h"

namespace ff::app {

inline constexpr const char* kGallerySceneName = "Gallery";

void BuildGalleryScene(Scene& scene);
void RegisterGalleryScene();

}  // namespace ff::app
