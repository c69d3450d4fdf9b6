#pragma once
// Private: the OpenGL ES 3.0 backend. Needs a current context (the window makes one).

#include <memory>

#include "Platform/Render/Renderer.h"

namespace ff::internal {

std::unique_ptr<RenderBackend> CreateGLBackend();

}  // namespace ff::internal
