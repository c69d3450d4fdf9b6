#include "Platform/Render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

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

// The six planes of what a camera sees, taken from its view-projection matrix; a sphere wholly
// behind one of them is out of view.
class Frustum {
  public:
    explicit Frustum(const Matrix4x4& viewProjection) {
        auto row = [&](int r) {
            return Plane{viewProjection.m[0][r], viewProjection.m[1][r], viewProjection.m[2][r],
                         viewProjection.m[3][r]};
        };
        const Plane x = row(0), y = row(1), z = row(2), w = row(3);
        planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
        for (Plane& p : planes_) p.Normalize();
    }
    bool Sees(Vector3 center, float radius) const {
        for (const Plane& p : planes_)
            if (p.a * center.x + p.b * center.y + p.c * center.z + p.d < -radius) return false;
        return true;
    }

  private:
    struct Plane {
        float a, b, c, d;
        Plane operator+(const Plane& o) const { return {a + o.a, b + o.b, c + o.c, d + o.d}; }
        Plane operator-(const Plane& o) const { return {a - o.a, b - o.b, c - o.c, d - o.d}; }
        void Normalize() {
            const float length = std::sqrt(a * a + b * b + c * c);
            if (length <= 0) return;
            a /= length, b /= length, c /= length, d /= length;
        }
    };
    std::array<Plane, 6> planes_{};
};

// Sorts `items` by a depth key, ties kept in the order they came; `keys` is scratch space that
// keeps its capacity from frame to frame, so the sort allocates nothing once it has grown.
template <class T, class Depth>
void SortByDepth(std::vector<T*>& items, std::vector<std::pair<float, uint32_t>>& keys,
                 bool farFirst, Depth&& depth) {
    keys.clear();
    for (uint32_t i = 0; i < items.size(); ++i)
        keys.push_back({farFirst ? -depth(items[i]) : depth(items[i]), i});
    std::sort(keys.begin(), keys.end());
    static thread_local std::vector<T*> sorted;
    sorted.clear();
    for (const auto& key : keys) sorted.push_back(items[key.second]);
    items.swap(sorted);
}

// What must be the same for two mesh renderers to be drawn in one call: the buffers they draw
// from and the shader with its properties. Colours and transforms go with each instance.
struct BatchKey {
    const void* buffers = nullptr;  // the shared mesh, or the renderer whose buffers are its own
    bool lit = true;
    uint32_t rimMin = 0, rimStrength = 0, glossiness = 0;  // float bits: equal means identical

    auto Tie() const { return std::tie(buffers, lit, rimMin, rimStrength, glossiness); }
    bool operator==(const BatchKey& o) const { return Tie() == o.Tie(); }
    bool operator<(const BatchKey& o) const { return Tie() < o.Tie(); }
};

uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);  // the page's standard library has no bit_cast
    return bits;
}

BatchKey BatchKeyOf(const MeshRenderer& r) {
    BatchKey key;
    key.buffers =
        r.DrawsMeshAsIs() ? static_cast<const void*>(r.mesh().get()) : static_cast<const void*>(&r);
    static const Material kNone;  // what a renderer without a material is drawn with
    const Material& m = r.sharedMaterial() ? *r.sharedMaterial() : kNone;
    key.lit = m.shader() == ShaderKind::Lit;
    if (key.lit) {  // the unlit shader reads none of these
        key.rimMin = BitsOf(m.rimMin());
        key.rimStrength = BitsOf(m.rimStrength());
        key.glossiness = BitsOf(m.glossiness());
    }
    return key;
}

// Splits a sorted mesh list into batches. With `keepOrder` only neighbours join (blending
// needs the order); otherwise the members of a batch are gathered, the batches ordered by
// their first member and each batch keeping the members' order. The scratch buffers keep
// their capacity, so a steady frame allocates nothing.
void Batch(std::vector<MeshRenderer*>& list, std::vector<MeshBatch>& batches, bool batching,
           bool keepOrder) {
    batches.clear();
    const auto n = static_cast<uint32_t>(list.size());
    if (!batching) {
        for (uint32_t i = 0; i < n; ++i) batches.push_back({i, 1});
        return;
    }
    static std::vector<BatchKey> keys;
    keys.clear();
    for (MeshRenderer* r : list) keys.push_back(BatchKeyOf(*r));
    if (keepOrder) {
        for (uint32_t i = 0; i < n; ++i)
            if (i > 0 && keys[i] == keys[i - 1])
                ++batches.back().count;
            else
                batches.push_back({i, 1});
        return;
    }
    static std::vector<uint32_t> byKey;
    byKey.clear();
    for (uint32_t i = 0; i < n; ++i) byKey.push_back(i);
    std::sort(byKey.begin(), byKey.end(), [](uint32_t a, uint32_t b) {
        return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
    });
    // (first member of the batch, member), sorted: batches by their first member.
    static std::vector<std::pair<uint32_t, uint32_t>> ranked;
    ranked.clear();
    uint32_t leader = 0;
    for (uint32_t j = 0; j < n; ++j) {
        if (j == 0 || !(keys[byKey[j]] == keys[byKey[j - 1]])) leader = byKey[j];
        ranked.push_back({leader, byKey[j]});
    }
    std::sort(ranked.begin(), ranked.end());
    static std::vector<MeshRenderer*> gathered;
    gathered.clear();
    for (uint32_t j = 0; j < n; ++j) {
        gathered.push_back(list[ranked[j].second]);
        if (j > 0 && ranked[j].first == ranked[j - 1].first)
            ++batches.back().count;
        else
            batches.push_back({j, 1});
    }
    list.swap(gathered);
}
}  // namespace

std::unique_ptr<Renderer> Renderer::Install(Engine& engine, RendererOptions options) {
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
    if (!renderer->backend_) {
        renderer->backend_ = std::make_unique<internal::HeadlessBackend>();
        renderer->backend_->Initialize();
        renderer->kind_ = RenderBackendKind::Headless;
    }
    renderer->present_ = std::move(options.present);
    renderer->batching_ = options.batching;
    Renderer* raw = renderer.get();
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
    static std::vector<Camera*> cameras;
    Camera::AllCameras(cameras);
    frame_.passes.resize(cameras.size());
    static std::vector<std::pair<float, uint32_t>> keys;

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
        const Frustum frustum(pass.projection * pass.view);

        for (MeshRenderer* r : meshes) {
            int layer = r->gameObject()->layer();
            if (!OnLayer(mask, layer)) continue;
            Bounds b = r->worldBounds();
            float radius = b.size().Length() * 0.5f;
            if (!frustum.Sees(b.center(), radius)) continue;
            if (layer == Layers::FrontRender0)
                pass.front.push_back(r);
            else if (r->sharedMaterial() && r->sharedMaterial()->IsTransparent())
                pass.transparent.push_back(r);
            else
                pass.opaque.push_back(r);
        }
        auto depthOf = [&](const auto* item) { return depth(item->transform().position()); };
        SortByDepth(pass.opaque, keys, false, depthOf);
        SortByDepth(pass.front, keys, false, depthOf);
        SortByDepth(pass.transparent, keys, true, depthOf);
        Batch(pass.opaque, pass.opaqueBatches, batching_, false);
        Batch(pass.front, pass.frontBatches, batching_, false);
        Batch(pass.transparent, pass.transparentBatches, batching_, true);

        for (LineRenderer* l : internal::RenderRegistry<LineRenderer>::Items())
            if (l->IsActiveAndEnabled() && l->positionCount() >= 2 &&
                OnLayer(mask, l->gameObject()->layer()))
                pass.lines.push_back(l);
        for (ParticleBurst* p : internal::RenderRegistry<ParticleBurst>::Items())
            if (p->IsActiveAndEnabled() && p->IsAlive() && OnLayer(mask, p->gameObject()->layer()))
                pass.particles.push_back(p);
        for (TextMesh* t : internal::RenderRegistry<TextMesh>::Items())
            if (t->IsActiveAndEnabled() && !t->text().empty() &&
                OnLayer(mask, t->gameObject()->layer()) &&
                depth(t->transform().position()) > cam->nearClipPlane())
                pass.labels.push_back(t);
        SortByDepth(pass.labels, keys, true, depthOf);
    }

    frame_.overlay.Clear();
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
