// Drawing in a real window: faces, the front layer, the overlay and screenshots, checked by
// the pixels of a screenshot. Skipped without a display (run under Xvfb to include it).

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

}  // namespace
}  // namespace ff
