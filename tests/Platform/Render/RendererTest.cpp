// Frame assembly (the same with and without a window): what each camera draws, in which
// order, on which layer; effects, scene text and screenshots without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"

namespace ff {
namespace {

// Each test builds a small scene, steps the engine and reads the assembled frame through Pass, so
// draw order and batching are checked as lists of renderers and need no pixels.
class RendererTest : public ::testing::Test {
  protected:
    // Installed before a test makes its first step, so the renderer takes part in each frame the
    // test runs. The fixture owns it.
    void SetUp() override { renderer = Renderer::Install(engine); }

    // The camera is not turned and looks along +z, so with the default position an object at z is
    // z + 10 ahead of it.
    Camera* AddCamera(Vector3 position = {0, 0, -10}) {
        GameObject* o = GameObject::Create("Camera");
        o->transform().SetPosition(position);
        return o->AddComponent<Camera>();
    }
    // Each call creates a mesh and a material of its own. Boxes made here therefore do not share a
    // batch, even when they look alike, until a test gives them a common mesh.
    MeshRenderer* AddBox(const char* name, Vector3 position, Color color = Color::White()) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(position);
        return o->AddComponent<MeshRenderer>(Mesh::CreateBox(), Material::CreateLit(color, name));
    }
    // With no window, lastFrame() assembles the frame on demand. at() throws when the pass does
    // not exist, which fails the test instead of reading past the end. Call it again after each
    // step instead of keeping the reference.
    const CameraPass& Pass(size_t i = 0) { return renderer->lastFrame().passes.at(i); }

    Engine engine;
    // Declared after the engine, so it is destroyed first, while the engine it was installed on
    // still exists.
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, SortsOpaqueNearFirstTransparentFarFirstAndTheFrontLayerApart) {
    AddCamera();
    // Depths ahead of the camera are 30 for far, 10 for near, 25 for glassFar, 15 for glassNear
    // and 40 for front. An alpha of 0.5 is what makes the glass boxes transparent.
    MeshRenderer* far = AddBox("far", {0, 0, 20});
    MeshRenderer* near = AddBox("near", {0, 0, 0});
    MeshRenderer* glassFar = AddBox("glassFar", {1, 0, 15}, {1, 1, 1, 0.5f});
    MeshRenderer* glassNear = AddBox("glassNear", {1, 0, 5}, {1, 1, 1, 0.5f});
    MeshRenderer* front = AddBox("front", {0, 0, 30});
    front->gameObject()->SetLayer(Layers::FrontRender0);
    engine.Step();

    // Near first lets the depth test reject hidden opaque pixels early, while blending needs what
    // lies behind to be drawn already.
    EXPECT_EQ(Pass().opaque, (std::vector<MeshRenderer*>{near, far}));
    EXPECT_EQ(Pass().transparent, (std::vector<MeshRenderer*>{glassFar, glassNear}));
    EXPECT_EQ(Pass().front, (std::vector<MeshRenderer*>{front}));
}

TEST_F(RendererTest, LeavesOutWhatIsHiddenMaskedOrOutsideTheClipRange) {
    Camera* cam = AddCamera();
    MeshRenderer* shown = AddBox("shown", {0, 0, 0});
    AddBox("inactive", {0, 0, 0})->gameObject()->SetActive(false);
    AddBox("disabled", {0, 0, 0})->SetEnabled(false);
    // The camera stands at z = -10, so this box is 20 behind it; the next is 2010 ahead, past the
    // default far plane of 1000.
    AddBox("behind", {0, 0, -30});
    AddBox("beyond far plane", {0, 0, 2000});
    // In the clip range but beside the view: left, right, above, below.
    for (Vector3 at :
         {Vector3{-60, 0, 20}, Vector3{60, 0, 20}, Vector3{0, 60, 20}, Vector3{0, -60, 20}})
        AddBox("beside", at);
    MeshRenderer* masked = AddBox("masked", {0, 0, 0});
    masked->gameObject()->SetLayer(3);
    cam->SetCullingMask(Camera::kEverything & ~(1u << 3));
    GameObject::Create("no mesh")->AddComponent<MeshRenderer>();
    engine.Step();
    // The whole list is compared, so a single object let through by mistake fails the test.
    EXPECT_EQ(Pass().opaque, (std::vector<MeshRenderer*>{shown}));
}

TEST_F(RendererTest, KeepsAMeshThatReachesIntoTheViewFromBesideIt) {
    AddCamera();
    // Its centre is out of view on the right; a big box still reaches in.
    MeshRenderer* wide = AddBox("wide", {14, 0, 10});
    // Both boxes have the same centre and differ in scale, so culling has to test the scaled
    // bounds. A test of the centre alone would treat them alike.
    wide->transform().SetLocalScale({20, 1, 1});
    AddBox("small", {14, 0, 10});
    engine.Step();
    EXPECT_EQ(Pass().opaque, (std::vector<MeshRenderer*>{wide}));
}

TEST_F(RendererTest, EveryCameraGetsAPassByDepthWithItsOwnLayers) {
    Camera* main = AddCamera();
    Camera* front = GameObject::Create("Front", main->gameObject())->AddComponent<Camera>();
    front->SetDepth(1);
    // Clearing only depth keeps the colours that the main camera's earlier pass has drawn, and
    // lets this pass draw over them.
    front->SetClearFlags(CameraClearFlags::DepthOnly);
    front->SetCullingMask(1u << Layers::FrontRender0);
    // The two masks are complementary, so an object on the front layer is drawn by the second
    // camera alone and not twice.
    main->SetCullingMask(Camera::kEverything & ~(1u << Layers::FrontRender0));
    MeshRenderer* body = AddBox("body", {0, 0, 0});
    MeshRenderer* dragged = AddBox("dragged", {0, 0, 1});
    dragged->gameObject()->SetLayer(Layers::FrontRender0);
    engine.Step();

    ASSERT_EQ(renderer->lastFrame().passes.size(), 2u);
    EXPECT_EQ(Pass(0).camera, main);
    EXPECT_EQ(Pass(0).opaque, (std::vector<MeshRenderer*>{body}));
    EXPECT_TRUE(Pass(0).front.empty());
    EXPECT_EQ(Pass(1).camera, front);
    EXPECT_EQ(Pass(1).front, (std::vector<MeshRenderer*>{dragged}));
}

TEST_F(RendererTest, CollectsLinesLiveParticlesAndLabels) {
    AddCamera();
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    auto* dot = GameObject::Create("Dot")->AddComponent<LineRenderer>();
    // The objects that must be left out stand beside their drawn counterparts: a line with one
    // point, a burst that has not played and so has no particles, and a label without text.
    dot->SetPositionCount(1);  // one point is no line
    auto* burst = GameObject::Create("Burst")->AddComponent<ParticleBurst>();
    auto* idle = GameObject::Create("Idle")->AddComponent<ParticleBurst>(
        ParticleBurstSettings{.playOnEnable = false});
    auto* label = GameObject::Create("Label")->AddComponent<TextMesh>();
    label->SetText("120");
    GameObject::Create("Empty label")->AddComponent<TextMesh>();
    engine.Step();
    EXPECT_EQ(Pass().lines, (std::vector<LineRenderer*>{line}));
    EXPECT_EQ(Pass().particles, (std::vector<ParticleBurst*>{burst}));
    EXPECT_EQ(Pass().labels, (std::vector<TextMesh*>{label}));
    (void)idle;
}

TEST_F(RendererTest, HeadlessFramesAreAssembledOnlyWhenAskedForOnceAFrame) {
    int calls = 0;
    auto connection = Renderer::OnDrawOverlay().Subscribe([&](DrawList2D& list) {
        ++calls;
        list.AddRect({0, 0, 10, 10}, Color::Red());
    });
    engine.RunFrames(3);
    // Three frames have been counted but none assembled, so the overlay callback has not run. Code
    // that relies on being called each frame cannot count on it without a display.
    EXPECT_EQ(calls, 0);  // nothing draws them
    EXPECT_EQ(renderer->framesRendered(), 3u);
    EXPECT_EQ(renderer->lastFrame().overlay.commands().size(), 1u);
    // A second read in the same frame returns the assembled one; assembling it again would raise
    // `calls` to 2.
    renderer->lastFrame();
    EXPECT_EQ(calls, 1);
    engine.Step();
    EXPECT_EQ(renderer->lastFrame().overlay.commands().size(), 1u);  // cleared between frames
    EXPECT_EQ(calls, 2);
}

TEST_F(RendererTest, AHeadlessScreenshotIsReportedAsNotWritten) {
    std::vector<std::pair<std::string, bool>> results;
    auto connection = renderer->ScreenshotTaken().Subscribe(
        [&](const std::string& path, bool ok) { results.emplace_back(path, ok); });
    renderer->RequestScreenshot("/nonexistent/shot.png", 3);
    Debug::SetStandardErrorEnabled(false);
    engine.Step();
    // One step reaches frame 1 of the 3 requested. The two frames below reach the third, where the
    // request is dropped and reported once with false, so a listener is not left waiting.
    EXPECT_TRUE(renderer->HasPendingScreenshot());  // frame 3 not reached yet
    engine.RunFrames(2);
    Debug::SetStandardErrorEnabled(true);
    EXPECT_FALSE(renderer->HasPendingScreenshot());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].second);
}

// Two renderers side by side in view: do they share a draw call? Each case changes one
// thing about the second one.
struct PairCase {
    const char* name;
    bool sameBatch;
    // Applied to the second renderer after it has been given the common mesh and material, and
    // before the frame is assembled.
    std::function<void(MeshRenderer& second)> change;
};

// RendererTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RendererBatchTest : public RendererTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(RendererBatchTest, JoinsOnlyWhatDrawsFromTheSameBuffersWithTheSameShaderState) {
    AddCamera();
    auto mesh = Mesh::CreateSphere(0.5f, 8, 6);
    auto material = Material::CreateLit(Color::Red());
    MeshRenderer* first = AddBox("first", {-1, 0, 0});
    first->SetMesh(mesh);
    first->SetSharedMaterial(material);
    MeshRenderer* second = AddBox("second", {1, 0, 0});
    second->SetMesh(mesh);
    second->SetSharedMaterial(material);
    // For the material cases, material() has to give this renderer its own instance. If it changed
    // the shared one, both renderers would change alike and still match.
    GetParam().change(*second);
    engine.Step();

    // Both must be in view first, or a culled renderer would pass for a successful join.
    ASSERT_EQ(Pass().opaque.size(), 2u);
    const size_t batches = GetParam().sameBatch ? 1 : 2;
    EXPECT_EQ(Pass().opaqueBatches.size(), batches);
    renderer->SetBatching(false);
    engine.Step();
    EXPECT_EQ(Pass().opaqueBatches.size(), 2u) << "unbatched: a call for each";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RendererBatchTest,
    ::testing::Values(
        PairCase{"same_mesh_and_material", true, [](MeshRenderer&) {}},
        PairCase{"own_colour", true, [](MeshRenderer& r) { r.material().SetColor(Color::Blue()); }},
        PairCase{"no_material", true, [](MeshRenderer& r) { r.SetSharedMaterial(nullptr); }},
        PairCase{"other_mesh", false,
                 [](MeshRenderer& r) { r.SetMesh(Mesh::CreateSphere(0.5f, 8, 6)); }},
        PairCase{"other_gloss", false,
                 [](MeshRenderer& r) { r.material().SetFloat("_Glossiness", 0.9f); }},
        PairCase{"rim_light", false,
                 [](MeshRenderer& r) { r.material().SetFloat("_RimMin", 0.4f); }},
        PairCase{"unlit", false,
                 [](MeshRenderer& r) { r.material().SetShader(ShaderKind::Unlit); }},
        PairCase{"painted", false, [](MeshRenderer& r) { r.SetVertexColor(0, Color::Green()); }},
        PairCase{"blend_shape_weighted", false,
                 [](MeshRenderer& r) {
                     // One offset per vertex, as AddBlendShape refuses other counts. The mesh is
                     // shared, so the first renderer gets the shape too; it is the weight on the
                     // second one alone that splits the pair.
                     const size_t n = r.mesh()->vertexCount();
                     r.mesh()->AddBlendShape({"swell", std::vector<Vector3>(n, Vector3::Up()), {}});
                     r.SetBlendShapeWeight(0, 50);
                 }},
        PairCase{"painted_then_new_mesh", true,
                 [](MeshRenderer& r) {
                     r.FillVertexColors(Color::Green());
                     // Setting a mesh drops the painted colours, even when it is the mesh already
                     // in use. An early return for an unchanged mesh would leave the pair split.
                     r.SetMesh(r.mesh());
                 }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(RendererTest, UnlitRenderersShareACallWhateverTheirLitProperties) {
    AddCamera();
    auto mesh = Mesh::CreateBox();
    MeshRenderer* a = AddBox("a", {-1, 0, 0});
    MeshRenderer* b = AddBox("b", {1, 0, 0});
    for (MeshRenderer* r : {a, b}) {
        r->SetMesh(mesh);
        r->material().SetShader(ShaderKind::Unlit);
    }
    // The same property splits a lit pair in the rim_light case. Unlit drawing does not use it, so
    // here it must not cost a draw call.
    b->material().SetFloat("_RimMin", 0.2f);
    engine.Step();
    EXPECT_EQ(Pass().opaqueBatches, (std::vector<MeshBatch>{{0, 2}}));
}

TEST_F(RendererTest, OpaqueBatchesGatherTheirMembersAndFollowTheirNearestOne) {
    AddCamera();
    auto box = Mesh::CreateBox(), ball = Mesh::CreateSphere(0.5f, 8, 6);
    auto material = Material::CreateLit(Color::White());
    // Near to far: box, ball, box, ball, box.
    std::vector<MeshRenderer*> r;
    for (int i = 0; i < 5; ++i) {
        r.push_back(AddBox("part", {0, 0, 2.0f * i}));
        r.back()->SetMesh(i % 2 ? ball : box);
        r.back()->SetSharedMaterial(material);
    }
    engine.Step();
    // A batch is a first index and a count into this list, so its members must stand side by side.
    // The boxes (depths 10, 14, 18) come before the balls (12, 16) because their nearest member is
    // nearer; {3, 2} is then the two balls.
    EXPECT_EQ(Pass().opaque, (std::vector<MeshRenderer*>{r[0], r[2], r[4], r[1], r[3]}));
    EXPECT_EQ(Pass().opaqueBatches, (std::vector<MeshBatch>{{0, 3}, {3, 2}}));

    renderer->SetBatching(false);
    engine.Step();
    EXPECT_EQ(Pass().opaque, r) << "unbatched, the depth order";
    EXPECT_EQ(Pass().opaqueBatches.size(), 5u);
}

TEST_F(RendererTest, SeeThroughMeshesJoinOnlyTheirNeighboursSoBlendingStaysFarToNear) {
    AddCamera();
    auto box = Mesh::CreateBox(), ball = Mesh::CreateSphere(0.5f, 8, 6);
    auto glass = Material::CreateLit(Color(1, 1, 1, 0.5f));
    // Far to near: box, box, ball, box. The last box must not join the first two.
    std::vector<MeshRenderer*> r;
    for (float z : {8.0f, 6.0f, 4.0f, 2.0f}) {
        r.push_back(AddBox("glass", {0, 0, z}));
        r.back()->SetMesh(z == 4.0f ? ball : box);
        r.back()->SetSharedMaterial(glass);
    }
    engine.Step();
    EXPECT_EQ(Pass().transparent, r);
    // The last box matches the first two, but moving it next to them would draw it before the ball
    // that lies behind it. It stays a batch of its own, starting at index 3.
    EXPECT_EQ(Pass().transparentBatches, (std::vector<MeshBatch>{{0, 2}, {2, 1}, {3, 1}}));
}

TEST_F(RendererTest, ManyCopiesOfOneMeshAreOneBatchAndManyMeshesOneEach) {
    // Moved back so that the whole grid is in view: x runs from -10 to 9 and, by integer division,
    // y from -5 to 4.
    AddCamera({0, 0, -40});
    constexpr int kCopies = 200;
    auto mesh = Mesh::CreateBox({0.2f, 0.2f, 0.2f});
    auto material = Material::CreateLit(Color::White());
    for (int i = 0; i < kCopies; ++i) {
        MeshRenderer* copy = AddBox("copy", {(i % 20) - 10.0f, (i / 20) - 5.0f, 0});
        copy->SetMesh(mesh);
        copy->material().SetColor(Color(i / 200.0f, 0.5f, 0.5f));  // colours go per instance
    }
    engine.Step();
    EXPECT_EQ(Pass().opaqueBatches, (std::vector<MeshBatch>{{0, kCopies}}));

    for (int i = 0; i < kCopies; ++i) AddBox("own mesh", {(i % 20) - 10.0f, (i / 20) - 5.0f, 5});
    engine.Step();
    EXPECT_EQ(Pass().opaque.size(), 2u * kCopies);
    // The 200 copies still make one batch, and the 200 boxes with their own meshes add one each:
    // 201.
    EXPECT_EQ(Pass().opaqueBatches.size(), kCopies + 1u);
}

TEST(ParticleBurstTest, BurstsInItsStartColourFadesAwayAndLeavesTheGameRandomAlone) {
    Engine engine(EngineConfig{.seed = 42});
    // The first number the game would draw after seeding with 42. The seed is set again below, so
    // the later draw matches only if creating and playing the burst took nothing from the game's
    // generator.
    uint64_t expected = [] {
        Random::InitState(42);
        return Random::NextU64();
    }();
    Random::InitState(42);
    // Not played on enable, so that the start colour can be set before the particles are created.
    auto* burst = GameObject::Create("Burst")->AddComponent<ParticleBurst>(
        ParticleBurstSettings{.count = 10, .lifetime = 0.5f, .playOnEnable = false});
    burst->SetStartColor(Color::Red());
    burst->Play();
    ASSERT_EQ(burst->particles().size(), 10u);
    EXPECT_EQ(burst->particles()[0].color, Color::Red());
    EXPECT_EQ(Random::NextU64(), expected);

    Vector3 start = burst->particles()[0].position;
    engine.Step();
    EXPECT_NE(burst->particles()[0].position, start);
    burst->SetStartColor(Color::Blue());  // recolours the living ones too
    EXPECT_EQ(burst->particles()[0].color, Color::Blue());
    // With the step above, 31 frames pass after Play, which must outlast the 0.5 second lifetime.
    // A longer lifetime needs more frames here.
    engine.RunFrames(30);
    EXPECT_FALSE(burst->IsAlive());
}

TEST(LineRendererTest, LocalPointsFollowTheObjectAndBadIndicesAreIgnored) {
    Engine engine;
    GameObject* o = GameObject::Create("Line");
    o->transform().SetPosition({1, 2, 3});
    auto* line = o->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {0, 1, 0});
    Debug::SetStandardErrorEnabled(false);
    // With two points, index 2 is one past the end. The call must neither write nor grow the line.
    line->SetPosition(2, {9, 9, 9});
    Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(line->WorldPositions()[1], (Vector3{0, 1, 0}));
    line->SetUseWorldSpace(false);
    // The stored point is now read as local: {0, 1, 0} plus the object's position {1, 2, 3}.
    // Before, in world space, the position played no part.
    EXPECT_EQ(line->WorldPositions()[1], (Vector3{1, 3, 3}));
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), (Vector3{0, 1, 0}));  // new points start at the last one
}

}  // namespace
}  // namespace ff
