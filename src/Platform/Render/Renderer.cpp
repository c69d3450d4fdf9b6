/*
 * Turns the live scene into a RenderFrame and drives a backend with it. Install chooses the
 * backend and hooks RenderNow into the engine's Render stage. RenderNow assembles and draws, then
 * serves a due screenshot and presents. Assemble reads the cameras and the renderer registries and
 * fills frame_, whose storage is reused from frame to frame. On the headless backend that work
 * waits until lastFrame or a pending screenshot needs it.
 */
#include "Platform/Render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/GLBackend.h"
#include "Platform/Render/HeadlessBackend.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleBurst.h"
#include "Platform/Render/RenderRegistry.h"
#include "Platform/Render/TextMesh.h"

namespace ff {

namespace {
Renderer* g_current = nullptr;

bool OnLayer(uint32_t mask, int layer) {
    // The range test must precede the shift, since shifting a 32-bit value by a negative count or
    // by 32 and more is undefined.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Depth of a world point along the camera's forward axis.
struct DepthOf {
    Vector3 position;
    Vector3 forward;
    // Negative for points behind the camera. With the camera at the origin looking along (0, 0,
    // 1), the point (3, 0, 5) has depth 5.
    float operator()(Vector3 p) const { return Vector3::Dot(p - position, forward); }
};
}  // namespace

std::unique_ptr<Renderer> Renderer::Install(Engine& engine, RendererOptions options) {
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (options.backend == RenderBackendKind::OpenGL) {
        renderer->backend_ = internal::CreateGLBackend();
        if (renderer->backend_ && renderer->backend_->Initialize()) {
            renderer->kind_ = RenderBackendKind::OpenGL;
        } else {
            Debug::LogError("Renderer: the OpenGL ES backend did not start; drawing nothing");
            renderer->backend_.reset();
        }
    }
    // Reached both when headless was asked for and when OpenGL failed, so kind_ names the backend
    // actually in use.
    if (!renderer->backend_) {
        renderer->backend_ = std::make_unique<internal::HeadlessBackend>();
        renderer->backend_->Initialize();
        renderer->kind_ = RenderBackendKind::Headless;
    }
    renderer->present_ = std::move(options.present);
    Renderer* raw = renderer.get();
    // The callback holds a raw pointer. It stays valid when the caller moves the returned
    // unique_ptr, because the Renderer itself stays at its heap address.
    renderer->system_ = engine.AddSystem(FrameStage::Render, [raw] { raw->RenderNow(); });
    g_current = raw;
    return renderer;
}

Renderer::~Renderer() {
    // The test matters when a second renderer was installed later: destroying the older one must
    // not unset the newer.
    if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::Current() {
    return g_current;
}

Event<DrawList2D&>& Renderer::OnDrawOverlay() {
    static Event<DrawList2D&> event;
    return event;
}

Event<DrawList2D&>& Renderer::OnDrawTopOverlay() {
    static Event<DrawList2D&> event;
    return event;
}

void Renderer::RequestScreenshot(std::string path, uint64_t atFrame) {
    // There is one slot, so a new request replaces one still pending.
    screenshotPath_ = std::move(path);
    screenshotFrame_ = atFrame;
}

void Renderer::Assemble() {
    frame_.width = std::max(1, Screen::Width());
    frame_.height = std::max(1, Screen::Height());
    auto cameras = Camera::AllCameras();
    // Surviving passes keep their old lists along with their capacity, which is why each list is
    // cleared below before it is filled.
    frame_.passes.resize(cameras.size());

    // Renderers that can draw this frame, found once for all cameras.
    static std::vector<MeshRenderer*> meshes;
    meshes.clear();
    for (MeshRenderer* r : internal::RenderRegistry<MeshRenderer>::Items())
        if (r->IsActiveAndEnabled() && r->mesh() && r->mesh()->vertexCount() > 0)
            meshes.push_back(r);

    for (size_t c = 0; c < cameras.size(); ++c) {
        Camera* cam = cameras[c];
        CameraPass& pass = frame_.passes[c];
        pass.camera = cam;
        pass.view = cam->worldToCameraMatrix();
        pass.projection = cam->projectionMatrix();
        pass.position = cam->transform().position();
        pass.opaque.clear();
        pass.transparent.clear();
        pass.front.clear();
        pass.lines.clear();
        pass.particles.clear();
        pass.labels.clear();
        const uint32_t mask = cam->cullingMask();
        const DepthOf depth{pass.position, cam->transform().forward()};

        for (MeshRenderer* r : meshes) {
            int layer = r->gameObject()->layer();
            if (!OnLayer(mask, layer)) continue;
            Bounds b = r->worldBounds();
            // Half the diagonal is the radius of a sphere around the box: size (2, 2, 1) gives
            // 1.5. A mesh at depth -1 then reaches 0.5 and stays with a near plane of 0.1. Only
            // the near and far planes are tested, not the sides of the view.
            float radius = b.size().Length() * 0.5f;
            float d = depth(b.center());
            if (d + radius < cam->nearClipPlane() || d - radius > cam->farClipPlane()) continue;
            // The layer is tested before the material, so a transparent mesh on this layer goes to
            // front and is sorted near to far.
            if (layer == Layers::FrontRender0)
                pass.front.push_back(r);
            else if (r->sharedMaterial() && r->sharedMaterial()->IsTransparent())
                pass.transparent.push_back(r);
            else
                pass.opaque.push_back(r);
        }
        auto nearFirst = [&](MeshRenderer* a, MeshRenderer* b) {
            // Sorting uses the object's position, while the culling above uses the centre of its
            // bounds.
            return depth(a->transform().position()) < depth(b->transform().position());
        };
        // A stable sort keeps objects of equal depth in registry order, so their order does not
        // change from frame to frame by itself.
        std::stable_sort(pass.opaque.begin(), pass.opaque.end(), nearFirst);
        std::stable_sort(pass.front.begin(), pass.front.end(), nearFirst);
        // Swapping the arguments of nearFirst turns the order into far to near, as blending needs.
        std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                         [&](MeshRenderer* a, MeshRenderer* b) { return nearFirst(b, a); });

        for (LineRenderer* l : internal::RenderRegistry<LineRenderer>::Items())
            if (l->IsActiveAndEnabled() && l->positionCount() >= 2 &&
                OnLayer(mask, l->gameObject()->layer()))
                pass.lines.push_back(l);
        for (ParticleBurst* p : internal::RenderRegistry<ParticleBurst>::Items())
            if (p->IsActiveAndEnabled() && p->IsAlive() && OnLayer(mask, p->gameObject()->layer()))
                pass.particles.push_back(p);
        // A label is judged by its position alone, without a radius, so it drops out once that
        // point is at or behind the near plane.
        for (TextMesh* t : internal::RenderRegistry<TextMesh>::Items())
            if (t->IsActiveAndEnabled() && !t->text().empty() &&
                OnLayer(mask, t->gameObject()->layer()) &&
                depth(t->transform().position()) > cam->nearClipPlane())
                pass.labels.push_back(t);
        std::stable_sort(pass.labels.begin(), pass.labels.end(), [&](TextMesh* a, TextMesh* b) {
            return depth(a->transform().position()) > depth(b->transform().position());
        });
    }

    frame_.overlay.Clear();
    // Both events fill the same list, so the order of these two calls puts the top overlay last.
    OnDrawOverlay().Invoke(frame_.overlay);
    OnDrawTopOverlay().Invoke(frame_.overlay);
    frameAssembled_ = true;
}

const RenderFrame& Renderer::lastFrame() {
    // After a headless frame the first call assembles and later calls reuse the result until the
    // next RenderNow, even if the scene changes in between.
    if (!frameAssembled_) Assemble();
    return frame_;
}

void Renderer::RenderNow() {
    // Cleared even when nothing is assembled below, so lastFrame cannot return an earlier frame.
    frameAssembled_ = false;
    // Headless, nothing would draw the frame: it is assembled when someone asks for it.
    if (kind_ != RenderBackendKind::Headless || !screenshotPath_.empty()) {
        Assemble();
        backend_->Draw(frame_);
    }
    ++framesRendered_;
    // Must come before present_: a buffer swap may leave the back buffer undefined, and the pixels
    // are read from the frame just drawn.
    TakeScreenshotIfDue();
    if (present_) present_();
}

void Renderer::TakeScreenshotIfDue() {
    if (screenshotPath_.empty()) return;
    // With >= semantics a request for frame 100 waits through frame 99 and is still served if
    // frame 100 itself was not rendered.
    if (screenshotFrame_ != 0 && Time::FrameCount() < screenshotFrame_) return;
    // Emptying the member first ends the request, so a ScreenshotTaken handler can ask for another
    // without it being lost.
    std::string path = std::exchange(screenshotPath_, {});
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool ok = false;
    if (!backend_->ReadPixels(w, h, rgba))
        Debug::LogError("Renderer: no screenshot '" + path +
                        "': the headless backend draws nothing; run with a display");
    else
        ok = WritePng(path, w, h, rgba);
    if (ok) Debug::Log("Renderer: wrote screenshot '" + path + "'");
    screenshotTaken_.Invoke(path, ok);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Widening width first makes the product size_t: 1920 by 1080 needs 8294400 bytes. A longer
    // buffer is accepted.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Debug::LogError("WritePng: '" + path + "': the image is empty or too short");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Debug::LogError("WritePng: cannot write '" + path + "' (does its folder exist?)");
        return false;
    }
    return true;
}

}  // namespace ff
