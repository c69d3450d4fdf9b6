#include <cmath>

#include "PaintFixture.h"
#include "Platform/Paint/SpherePainter.h"

namespace ff::testing {
namespace {

using SpherePainterTest = PaintTest;

SpherePainter* MakePainter(Vector3 at, float radius, Color color) {
    auto* p = GameObject::Create("Painter")->AddComponent<SpherePainter>();
    p->transform().SetPosition(at);
    p->SetRadius(radius);
    p->SetColor(color);
    return p;
}

TEST_F(SpherePainterTest, PaintsOnlyItsTargetPartEvenWhereOthersOverlap) {
    auto mesh = Mesh::CreateSphere(0.5f);
    PaintableSurface* body = MakePart("Body", mesh);
    PaintableSurface* overlay = MakePart("Overlay", mesh);  // same mesh, same place
    PaintableSurface* nearby = MakePart("Nearby", Mesh::CreateBox(), {0.3f, 0, 0});
    const uint64_t overlayVersion = overlay->renderer()->colorVersion();
    const uint64_t nearbyVersion = nearby->renderer()->colorVersion();

    SpherePainter* painter = MakePainter({0.5f, 0, 0}, 0.4f, Color::Red());
    painter->AddTarget(body);
    engine().Step();

    // Exactly the body's vertices inside the sphere, nothing else.
    size_t inside = 0;
    const auto& vertices = mesh->vertices();
    const auto colors = ColorsOf(body);
    for (size_t i = 0; i < vertices.size(); ++i) {
        bool in = (vertices[i] - Vector3{0.5f, 0, 0}).Length() <= 0.4f;
        inside += in;
        EXPECT_EQ(colors[i], in ? Color::Red() : Color::White()) << "vertex " << i;
    }
    EXPECT_GT(inside, 0u);
    EXPECT_LT(inside, vertices.size());
    EXPECT_EQ(overlay->renderer()->colorVersion(), overlayVersion);
    EXPECT_EQ(nearby->renderer()->colorVersion(), nearbyVersion);
    EXPECT_EQ(CountColor(overlay, Color::White()), vertices.size());
}

TEST_F(SpherePainterTest, WorldAndLocalSpheresFollowThePartsTransform) {
    auto mesh = Mesh::CreateSphere(0.5f);
    PaintableSurface* world = MakePart("World", mesh, {5, 0, 0});
    world->transform().SetLocalScale({2, 2, 2});
    PaintableSurface* local = MakePart("Local", mesh);
    // The local point (0.5, 0, 0) of the scaled part lies at world (6, 0, 0); radius doubles.
    size_t w = world->PaintSphere({6, 0, 0}, 0.6f, Color::Blue(), PaintSpace::World);
    const size_t l = local->PaintSphere({0.5f, 0, 0}, 0.3f, Color::Blue(), PaintSpace::Local);
    EXPECT_GT(w, 0u);
    EXPECT_EQ(w, l);
    EXPECT_EQ(ColorsOf(world), ColorsOf(local));
    EXPECT_EQ(world->PaintSphere({6, 0, 0}, 0.6f, Color::Blue()), 0u) << "nothing new to colour";
}

TEST_F(SpherePainterTest, GrowingPainterFloodsThePartAndTheNewerStrokeWins) {
    PaintableSurface* part = MakePart("Head", Mesh::CreateSphere(0.5f));
    const size_t n = part->vertexCount();

    SpherePainter* red = MakePainter({0, 0.5f, 0}, 0.05f, Color::Red());
    red->AddTarget(part);
    red->SetGrowth(100.0f, 0.02f);  // the drop painting values
    engine().Step();
    size_t first = CountColor(part, Color::Red());
    engine().RunFrames(10);
    size_t later = CountColor(part, Color::Red());
    EXPECT_GT(later, first) << "the growing sphere covers more every frame";
    engine().RunFrames(60);
    EXPECT_EQ(CountColor(part, Color::Red()), n);

    // A newer, small stroke on top; the older painter, still growing, must not win it back.
    SpherePainter* blue = MakePainter({0, -0.5f, 0}, 0.3f, Color::Blue());
    blue->AddTarget(part);
    engine().RunFrames(3);
    const size_t blueCount = CountColor(part, Color::Blue());
    EXPECT_GT(blueCount, 0u);
    EXPECT_EQ(CountColor(part, Color::Red()), n - blueCount);
    // A direct stroke is newer still, though both painters update after it every frame.
    const size_t greenCount = part->PaintSphere({0.5f, 0, 0}, 0.2f, Color::Green());
    engine().RunFrames(3);
    EXPECT_GT(greenCount, 0u);
    EXPECT_EQ(CountColor(part, Color::Green()), greenCount);
    EXPECT_EQ(CountColor(part, Color::Red()), n - blueCount - greenCount);

    // Once both spheres hold still nothing is written any more (no upload per frame).
    red->StopGrowth();
    engine().Step();
    const uint64_t version = part->renderer()->colorVersion();
    engine().RunFrames(5);
    EXPECT_EQ(part->renderer()->colorVersion(), version);

    // A fill replaces everything and counts as the newest stroke.
    part->Fill(Color::Yellow());
    engine().RunFrames(2);
    EXPECT_EQ(CountColor(part, Color::Yellow()), n);
}

TEST_F(SpherePainterTest, PainterScaleWidensItsRadiusAndDestroyedTargetsDropOut) {
    PaintableSurface* part = MakePart("Arm", Mesh::CreateBox());  // corners 0.87 from the centre
    GameObject* group = GameObject::Create("Group");
    group->transform().SetLocalScale({4, 4, 4});
    auto* painter = GameObject::Create("Painter", group)->AddComponent<SpherePainter>();
    painter->SetRadius(0.25f);  // one world unit under the group's scale
    painter->SetColor(Color::Red());
    painter->AddTarget(part);
    EXPECT_FLOAT_EQ(painter->WorldRadius(), 1.0f);
    engine().Step();
    EXPECT_EQ(CountColor(part, Color::Red()), part->vertexCount());

    Destroy(part->gameObject());
    engine().Step();
    EXPECT_TRUE(painter->targets().empty());
    engine().Step();  // a painter without targets paints nothing and does not fail
}

TEST_F(SpherePainterTest, ASurfaceThatTookItsMaterialColourDrawsPaintAsItIs) {
    PaintableSurface* part = MakePart("Torso", Mesh::CreateBox());
    MeshRenderer* renderer = part->renderer();
    const Color green{0.2f, 0.6f, 0.1f, 1.0f}, orange{1.0f, 0.55f, 0.0f, 1.0f};
    renderer->material().SetColor(green);
    part->PaintSphere({0.5f, 0.5f, 0.5f}, 0.1f, Color(0.5f, 0.5f, 0.5f));  // one corner
    const auto drawn = [&](size_t i) {
        const Color m = renderer->material().color(), v = renderer->vertexColors()[i];
        return Color(m.r * v.r, m.g * v.g, m.b * v.b, m.a * v.a);
    };
    std::vector<Color> before;
    for (size_t i = 0; i < part->vertexCount(); ++i) before.push_back(drawn(i));

    ASSERT_TRUE(part->TakeMaterialColor());
    for (size_t i = 0; i < before.size(); ++i) {
        const Color now = drawn(i);
        EXPECT_NEAR(now.r, before[i].r, 1e-6f);
        EXPECT_NEAR(now.g, before[i].g, 1e-6f);
        EXPECT_NEAR(now.b, before[i].b, 1e-6f);
    }
    EXPECT_TRUE(part->TakeMaterialColor());  // a second time changes nothing
    EXPECT_EQ(renderer->material().color(), Color::White());
    part->Fill(orange);
    EXPECT_EQ(drawn(0), orange) << "paint is drawn as painted, not tinted green";
}

}  // namespace
}  // namespace ff::testing
