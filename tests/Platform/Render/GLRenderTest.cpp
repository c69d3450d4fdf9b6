// Drawing in a real window: faces, the front layer, the overlay, screenshots and batched draw
// calls, checked by the pixels of a screenshot. Skipped without a display (run under Xvfb to
// include it).

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/Window/Window.h"

namespace ff {
namespace {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixel from the bottom-left, like screen points.
    Color At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

Screenshot Load(const std::string& path) {
    Screenshot image;
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (data) {
        image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
        stbi_image_free(data);
    }
    return image;
}

bool Dominant(Color c, char channel) {
    float v = channel == 'r' ? c.r : channel == 'g' ? c.g : c.b;
    float others = channel == 'r'   ? std::max(c.g, c.b)
                   : channel == 'g' ? std::max(c.r, c.b)
                                    : std::max(c.r, c.g);
    return v > 0.3f && v > others * 2.0f;
}

TEST(GLRenderTest, DrawsLitFacesTheFrontLayerAndTheOverlayIntoTheScreenshot) {
    Engine engine;
    DesktopOptions options;
    options.window.width = 200;
    options.window.height = 300;
    auto runtime = DesktopRuntime::Start(engine, options);
    if (!runtime->IsWindowed()) GTEST_SKIP() << "no display";

    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform().SetPosition({0, 3, -6});
    cam->transform().LookAt({0, 0, 0});
    cam->SetBackgroundColor(Color::Green());
    // A red box in front, a blue one hidden behind it but on the front layer: blue must win.
    GameObject* red = GameObject::Create("Red");
    red->AddComponent<MeshRenderer>(Mesh::CreateBox({2, 2, 2}), Material::CreateLit(Color::Red()));
    GameObject* blue = GameObject::Create("Blue");
    blue->transform().SetPosition({0, 0, 4});
    blue->SetLayer(Layers::FrontRender0);
    blue->AddComponent<MeshRenderer>(Mesh::CreateBox({1, 1, 1}),
                                     Material::CreateLit(Color::Blue()));
    auto overlay = Renderer::OnDrawOverlay().Subscribe([](DrawList2D& list) {
        list.AddRect({0, 0, 20, 20}, Color::White());
    });

    std::string path = (std::filesystem::temp_directory_path() / "ff_gl_render_test.png").string();
    std::remove(path.c_str());
    bool written = false;
    auto taken = runtime->renderer().ScreenshotTaken().Subscribe(
        [&](const std::string&, bool ok) { written = ok; });
    runtime->renderer().RequestScreenshot(path);
    engine.Step();
    ASSERT_TRUE(written);

    Screenshot image = Load(path);
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 300);
    auto at = [&](Vector3 world) {
        Vector3 p = cam->WorldToScreenPoint(world);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(Dominant(at({0, 0, 4}), 'b')) << "front layer over the nearer box";
    // The light comes from above and in front: the top face is brighter than the front face.
    // With the wrong winding the inside of the box shows instead, lit by ambient light only.
    Color top = at({-0.6f, 1, 0}), front = at({-0.6f, -0.5f, -1});
    EXPECT_TRUE(Dominant(top, 'r'));
    EXPECT_TRUE(Dominant(front, 'r'));
    EXPECT_GT(top.r, front.r + 0.1f);
    EXPECT_GT(front.r, 0.6f);
    EXPECT_TRUE(Dominant(image.At(190, 290), 'g')) << "background";
    Color corner = image.At(5, 5);
    EXPECT_GT(std::min({corner.r, corner.g, corner.b}), 0.95f) << "overlay over the scene";
    std::remove(path.c_str());
}

// A window with a camera looking at the origin from the front; skips without a display.
struct Window {
    Window() {
        DesktopOptions options;
        options.window.width = 160;
        options.window.height = 160;
        runtime = DesktopRuntime::Start(engine, options);
        if (!runtime->IsWindowed()) return;
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
        camera->SetBackgroundColor(Color::Black());
    }
    bool open() const { return camera != nullptr; }
    Renderer& renderer() { return runtime->renderer(); }
    MeshRenderer* Add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                      Vector3 position) {
        GameObject* o = GameObject::Create("Part");
        o->transform().SetPosition(position);
        return o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    }
    Screenshot Shoot(const char* name) {
        std::string path = (std::filesystem::temp_directory_path() / name).string();
        renderer().RequestScreenshot(path);
        engine.Step();
        Screenshot image = Load(path);
        std::remove(path.c_str());
        return image;
    }
    Color At(const Screenshot& image, Vector3 world) {
        Vector3 p = camera->WorldToScreenPoint(world);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    Engine engine;
    std::unique_ptr<DesktopRuntime> runtime;
    Camera* camera = nullptr;
};

TEST(GLRenderTest, CopiesOfOneMeshAndMaterialAreOneDrawCallAndOtherMeshesOneEach) {
    Window w;
    if (!w.open()) GTEST_SKIP() << "no display";
    constexpr int kCopies = 50;
    auto mesh = Mesh::CreateBox({0.3f, 0.3f, 0.3f});
    auto material = Material::CreateLit(Color::Red());
    std::vector<MeshRenderer*> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(w.Add(mesh, material, {(i % 10) - 4.5f, (i / 10) - 2.0f, 0}));
    w.engine.Step();
    EXPECT_EQ(w.renderer().drawCalls(), 1u);
    w.renderer().SetBatching(false);
    w.engine.Step();
    EXPECT_EQ(w.renderer().drawCalls(), static_cast<uint32_t>(kCopies));

    for (MeshRenderer* r : copies) r->gameObject()->SetActive(false);
    for (int i = 0; i < kCopies; ++i)
        w.Add(Mesh::CreateBox({0.3f, 0.3f, 0.3f}), material, {(i % 10) - 4.5f, (i / 10) - 2.0f, 0});
    w.renderer().SetBatching(true);
    w.engine.Step();
    EXPECT_EQ(w.renderer().drawCalls(), static_cast<uint32_t>(kCopies));
}

TEST(GLRenderTest, BatchedAndUnbatchedFramesArePixelForPixelTheSame) {
    Window w;
    if (!w.open()) GTEST_SKIP() << "no display";
    auto ball = Mesh::CreateSphere(0.5f, 12, 8);
    // Opaque copies in their own colours, turned and scaled so that each needs its own matrices.
    for (int i = 0; i < 6; ++i) {
        MeshRenderer* r = w.Add(ball, Material::CreateLit(Color::White()), {i - 2.5f, 2, 0});
        r->material().SetColor(Color(0.2f + i * 0.15f, 0.8f - i * 0.1f, 0.5f));
        r->transform().SetLocalScale({0.8f, 1.0f + i * 0.1f, 0.8f});
        r->transform().SetLocalEulerAngles({0, 0, i * 20.0f});
    }
    // One copy painted green: it must show its own colours, not the shared mesh's.
    MeshRenderer* painted = w.Add(ball, Material::CreateLit(Color::White()), {0, 0, 0});
    painted->FillVertexColors(Color::Green());
    // See-through copies overlapping in depth, two meshes in turn: blending needs their order.
    auto pane = Mesh::CreateBox({2, 2, 0.1f});
    auto slab = Mesh::CreateBox({2.2f, 1.6f, 0.1f});
    const Color glass[] = {{1, 0, 0, 0.5f}, {0, 0, 1, 0.5f}, {1, 1, 0, 0.5f}, {0, 1, 1, 0.5f}};
    for (int i = 0; i < 4; ++i)
        w.Add(i % 2 ? slab : pane, Material::CreateLit(glass[i]), {i * 0.4f - 0.6f, -2, i * 0.5f});

    Screenshot batched = w.Shoot("ff_gl_batched.png");
    const uint32_t batchedCalls = w.renderer().drawCalls();
    w.renderer().SetBatching(false);
    Screenshot unbatched = w.Shoot("ff_gl_unbatched.png");
    ASSERT_FALSE(batched.rgba.empty());
    EXPECT_LT(batchedCalls, w.renderer().drawCalls());
    EXPECT_TRUE(batched.rgba == unbatched.rgba);
    EXPECT_TRUE(Dominant(w.At(batched, {0, 0, -0.5f}), 'g')) << "the painted copy";
}

}  // namespace
}  // namespace ff
