#pragma once
// The renderer: once per frame (FrameStage::Render) it collects what every camera sees into a
// `RenderFrame` and hands it to a backend. The OpenGL ES 3.0 backend draws into the window;
// the headless backend draws nothing (the frame is still assembled, so ordering and culling
// are the same in tests). Game code never sees a backend.
//
// Per camera, in ascending camera depth: opaque meshes of every layer but FrontRender0 (near
// to far), transparent meshes (far to near), lines, particles and scene text; then depth is
// cleared and the FrontRender0 layer is drawn over the rest. Screen overlays (the UI) come
// last, through `OnDrawOverlay` and then `OnDrawTopOverlay`. Meshes that draw from the same
// buffers with the same shader state go in one draw call (`MeshBatch`).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render/DrawList2D.h"

namespace ff {

class Engine;
class Camera;
class MeshRenderer;
class LineRenderer;
class ParticleBurst;
class TextMesh;

enum class RenderBackendKind {
    Headless,  // assembles frames, draws nothing
    OpenGL,    // OpenGL ES 3.0 into the current context (the window makes it current)
};

struct RendererOptions {
    RenderBackendKind backend = RenderBackendKind::Headless;
    // Meshes that share a mesh and a material state are drawn in one call; off, every mesh
    // renderer has a call of its own (for comparisons).
    bool batching = true;
    // Called after a frame is drawn (the window swaps its buffers here).
    std::function<void()> present;
};

// A run of a mesh list drawn in one call: renderers that draw the same mesh buffers with the
// same shader and shader properties (their colours and transforms may differ).
struct MeshBatch {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const MeshBatch&) const = default;
};

// What one camera draws this frame; pointers are valid only during the Render stage.
struct CameraPass {
    Camera* camera = nullptr;
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    // Opaque lists are grouped into batches, each batch in the order of its nearest member;
    // transparent ones join only neighbours, so blending stays far to near.
    std::vector<MeshRenderer*> opaque;       // near to far
    std::vector<MeshRenderer*> transparent;  // far to near
    std::vector<MeshRenderer*> front;        // FrontRender0 layer, near to far
    std::vector<MeshBatch> opaqueBatches;
    std::vector<MeshBatch> transparentBatches;
    std::vector<MeshBatch> frontBatches;
    std::vector<LineRenderer*> lines;
    std::vector<ParticleBurst*> particles;
    std::vector<TextMesh*> labels;  // far to near
};

struct RenderFrame {
    int width = 0;  // pixels
    int height = 0;
    std::vector<CameraPass> passes;
    DrawList2D overlay;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual bool Initialize() = 0;
    virtual void Draw(const RenderFrame& frame) = 0;
    // RGBA8 of the last drawn frame, row 0 at the top; false when the backend cannot read back.
    virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    // Draw calls the last frame made (0 for a backend that draws nothing).
    virtual uint32_t drawCalls() const = 0;
};

class Renderer {
  public:
    // Plugs a renderer into `engine`; it renders until the returned object is destroyed.
    // Falls back to the headless backend (logged) when the GL backend fails to start.
    static std::unique_ptr<Renderer> Install(Engine& engine, RendererOptions options = {});
    ~Renderer();

    static Renderer* Current();  // the installed renderer, or null

    RenderBackendKind backendKind() const { return kind_; }

    bool batching() const { return batching_; }
    void SetBatching(bool on) { batching_ = on; }
    // Draw calls of the last drawn frame (0 headless).
    uint32_t drawCalls() const { return backend_->drawCalls(); }

    // Writes a PNG of the frame rendered when Time::FrameCount() reaches `atFrame` (0 = the
    // next rendered frame). Headless runs cannot read pixels: the request is logged and dropped.
    void RequestScreenshot(std::string path, uint64_t atFrame = 0);
    bool HasPendingScreenshot() const { return !screenshotPath_.empty(); }
    // Fires after each screenshot attempt with the path and whether the file was written.
    Event<const std::string&, bool>& ScreenshotTaken() { return screenshotTaken_; }

    // Screen overlays add their quads here each frame (the UI subscribes).
    static Event<DrawList2D&>& OnDrawOverlay();
    // Drawn after every overlay (system notices such as a haptic border flash).
    static Event<DrawList2D&>& OnDrawTopOverlay();

    // The frame rendered last, for tests and statistics. Headless frames draw nothing, so
    // they are assembled only here, when asked for: from the scene as it is now.
    const RenderFrame& lastFrame();
    uint64_t framesRendered() const { return framesRendered_; }

    // Assembles and draws one frame now (the engine's Render stage calls this).
    void RenderNow();

  private:
    Renderer() = default;
    void Assemble();
    void TakeScreenshotIfDue();

    std::unique_ptr<RenderBackend> backend_;
    RenderBackendKind kind_ = RenderBackendKind::Headless;
    bool batching_ = true;
    std::function<void()> present_;
    Connection system_;
    RenderFrame frame_;
    bool frameAssembled_ = false;  // frame_ holds the last rendered frame
    uint64_t framesRendered_ = 0;
    std::string screenshotPath_;
    uint64_t screenshotFrame_ = 0;
    Event<const std::string&, bool> screenshotTaken_;
};

// Writes RGBA8 pixels (row 0 at the top) as a PNG; false (logged with the path) on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ff
