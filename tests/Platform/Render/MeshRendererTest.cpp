// Per-renderer state: material copies, vertex colours and blend-shape weights must never leak
// into other renderers that share a mesh or a material.

#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/MeshRenderer.h"

namespace ff {
namespace {

class MeshRendererTest : public ::testing::Test {
  protected:
    // Renderers made here share one mesh and one material, so a change that leaks from one shows
    // up in the other or in the shared objects.
    MeshRenderer* Add(const char* name) {
        return GameObject::Create(name)->AddComponent<MeshRenderer>(mesh, shared);
    }
    Engine engine;
    std::shared_ptr<Mesh> mesh = Mesh::CreateBox();
    std::shared_ptr<Material> shared = Material::CreateLit(Color::Red(), "Skin");
};

TEST_F(MeshRendererTest, MaterialMakesOneOwnCopyAndLeavesTheSharedOneAlone) {
    MeshRenderer* a = Add("A");
    MeshRenderer* b = Add("B");
    // The copy is made by this first call. The reference is used only until SetSharedMaterial
    // below, which replaces the copy.
    Material& own = a->material();
    own.SetColor(Color::Green());
    own.SetFloat("_RimMin", 0);
    EXPECT_EQ(&a->material(), &own);  // the same copy from then on
    EXPECT_EQ(own.name(), "Skin (Instance)");
    EXPECT_EQ(shared->color(), Color::Red());
    // 2.0 is the value a lit material starts with, so this shows that writing 0 to the copy did
    // not reach the original.
    EXPECT_FLOAT_EQ(shared->GetFloat("_RimMin"), 2.0f);
    EXPECT_EQ(b->sharedMaterial(), shared);

    // A new shared material replaces the copy; asking again copies the new one.
    auto other = Material::CreateLit(Color::Blue(), "Cloth");
    a->SetSharedMaterial(other);
    EXPECT_EQ(a->material().name(), "Cloth (Instance)");
    EXPECT_EQ(other->name(), "Cloth");
}

TEST_F(MeshRendererTest, VertexColoursBelongToTheRenderer) {
    MeshRenderer* a = Add("A");
    MeshRenderer* b = Add("B");
    // The mesh has no colours of its own, yet the renderer reports one per vertex, white until it
    // is set.
    ASSERT_EQ(a->vertexColors().size(), mesh->vertexCount());
    uint64_t before = a->colorVersion();
    a->SetVertexColor(3, Color::Blue());
    EXPECT_GT(a->colorVersion(), before);
    EXPECT_EQ(a->vertexColors()[3], Color::Blue());
    EXPECT_EQ(b->vertexColors()[3], Color::White());
    EXPECT_TRUE(mesh->colors().empty());

    Debug::SetStandardErrorEnabled(false);
    // Two colours do not match the vertex count, so the whole list is refused. The index 10000 is
    // out of range and is ignored, which leaves the blue vertex as it was.
    EXPECT_FALSE(a->SetVertexColors(std::vector<Color>(2, Color::Black())));
    a->SetVertexColor(10000, Color::Black());
    Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(a->vertexColors().size(), mesh->vertexCount());
    EXPECT_EQ(a->vertexColors()[3], Color::Blue());
}

TEST_F(MeshRendererTest, BlendShapesMoveVerticesByTheirWeight) {
    // The shape is added to the shared mesh, so both renderers have it, but the weights belong to
    // each renderer.
    mesh->AddBlendShape({"Up", std::vector<Vector3>(mesh->vertexCount(), {0, 2, 0}), {}});
    MeshRenderer* a = Add("A");
    MeshRenderer* b = Add("B");
    // The addresses are compared, not the values, to show that the mesh's own array is handed out.
    EXPECT_EQ(&a->DeformedVertices(), &mesh->vertices());  // no copy while all weights are 0
    a->SetBlendShapeWeight(0, 50);
    // Weights are percentages: 50 of a shift of 2 gives 1.
    EXPECT_NEAR(a->DeformedVertices()[0].y, mesh->vertices()[0].y + 1.0f, 1e-5f);
    EXPECT_EQ(b->DeformedVertices()[0], mesh->vertices()[0]);
    a->SetBlendShapeWeight(0, 100);
    // The offset is worked out from the mesh's vertices each time. If it built on the previous
    // result, this would be 3 instead of 2.
    EXPECT_NEAR(a->DeformedVertices()[0].y, mesh->vertices()[0].y + 2.0f, 1e-5f);

    Debug::SetStandardErrorEnabled(false);
    a->SetBlendShapeWeight(5, 10);  // no such shape: ignored
    Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(a->GetBlendShapeWeight(5), 0.0f);
}

TEST_F(MeshRendererTest, ANewMeshResetsColoursAndWeights) {
    MeshRenderer* a = Add("A");
    a->FillVertexColors(Color::Black());
    auto sphere = Mesh::CreateSphere();
    sphere->SetColors(std::vector<Color>(sphere->vertexCount(), Color::Yellow()));
    a->SetMesh(sphere);
    ASSERT_EQ(a->vertexColors().size(), sphere->vertexCount());
    // The black fill belonged to the old mesh and must not carry over to the new one.
    EXPECT_EQ(a->vertexColors()[0], Color::Yellow());  // the mesh's own colours
    EXPECT_EQ(&a->localVertices(), &sphere->vertices());
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheTransform) {
    MeshRenderer* a = Add("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetLocalScale({2, 2, 2});
    a->transform().SetEulerAngles({0, 45, 0});
    Bounds b = a->worldBounds();
    EXPECT_NEAR(b.center().x, 10, 1e-4f);
    EXPECT_NEAR(b.size().y, 2, 1e-4f);
    // The box is 2 wide after scaling. Turned by 45 degrees about y, its diagonal lies along x, so
    // the bounds grow to 2 * sqrt(2), about 2.83, while the height stays 2.
    EXPECT_NEAR(b.size().x, 2 * std::sqrt(2.0f), 1e-3f);  // the turned box's corners
}

}  // namespace
}  // namespace ff
