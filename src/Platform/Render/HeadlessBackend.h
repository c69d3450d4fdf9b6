#pragma once
// Private: the backend for runs without a window. Frames are assembled but nothing is drawn.

#include "Platform/Render/Renderer.h"

namespace ff::internal {

class HeadlessBackend final : public RenderBackend {
  public:
    bool Initialize() override { return true; }
    void Draw(const RenderFrame&) override {}
    bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    uint32_t drawCalls() const override { return 0; }
};

}  // namespace ff::internal
