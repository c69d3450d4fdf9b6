// Procedural shapes and composed meshes: outward faces (or the GPU culls the visible side),
// sizes, colours per part, and mirrored parts.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "Platform/Engine/Debug.h"
#include "Platform/Render/Mesh.h"

namespace ff {
namespace {

// Every triangle faces away from the shape's centre, its vertex normals agree, and every
// edge is shared by exactly two triangles (the surface is closed).
void ExpectClosedAndOutward(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.triangles();
    ASSERT_EQ(n.size(), v.size());
    ASSERT_FALSE(t.empty());
    Vector3 centre = mesh.bounds().center();
    using Key = std::array<int64_t, 3>;
    std::map<std::pair<Key, Key>, int> edges;
    auto key = [](Vector3 p) {
        // Seams duplicate vertices; weld them by position.
        auto q = [](float f) { return static_cast<int64_t>(std::lround(f * 1e4f)); };
        return Key{q(p.x), q(p.y), q(p.z)};
    };
    for (size_t i = 0; i < t.size(); i += 3) {
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        Vector3 face = Vector3::Cross(b - a, c - a);
        Vector3 mid = (a + b + c) / 3.0f;
        EXPECT_GT(Vector3::Dot(face, mid - centre), 0) << "triangle " << i / 3 << " faces inwards";
        EXPECT_GT(Vector3::Dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0);
        Key k[3] = {key(a), key(b), key(c)};
        for (int e = 0; e < 3; ++e) edges[std::minmax(k[e], k[(e + 1) % 3])]++;
    }
    for (const auto& [edge, count] : edges)
        EXPECT_EQ(count, 2) << "an edge is open or shared thrice";
}

TEST(MeshTest, ShapesAreClosedFaceOutwardsAndHaveTheirSize) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vector3 size;
    };
    const Case cases[] = {
        {"box", Mesh::CreateBox({1, 2, 3}), {1, 2, 3}},
        {"sphere", Mesh::CreateSphere(0.5f, 24, 16), {1, 1, 1}},
        {"capsule", Mesh::CreateCapsule(0.25f, 2.0f, 16, 4), {0.5f, 2, 0.5f}},
        {"cylinder", Mesh::CreateCylinder(1.0f, 0.5f, 12), {2, 0.5f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectClosedAndOutward(*c.mesh);
        // Round shapes fall short of their radius between segments only in x/z.
        Vector3 s = c.mesh->bounds().size();
        EXPECT_NEAR(s.y, c.size.y, 1e-4f);
        EXPECT_LE(s.x, c.size.x + 1e-4f);
        EXPECT_GT(s.x, c.size.x * 0.97f);
    }
}

TEST(MeshTest, CombinedPartsKeepTheirColoursPlacesAndFaces) {
    auto box = Mesh::CreateBox();
    auto sphere = Mesh::CreateSphere(0.5f, 12, 8);
    Matrix4x4 mirrored = Matrix4x4::TRS({0, 3, 0}, Quaternion::Identity(), {-1, 1, 1});
    auto combined = Mesh::Combine(
        {{box, Matrix4x4::TRS({2, 0, 0}, Quaternion::Identity(), {1, 1, 1}), Color::Red()},
         {sphere, mirrored, Color::Blue()}});
    ASSERT_EQ(combined->vertexCount(), box->vertexCount() + sphere->vertexCount());
    EXPECT_EQ(combined->colors()[0], Color::Red());
    EXPECT_EQ(combined->colors().back(), Color::Blue());
    EXPECT_NEAR(combined->vertices()[0].x, box->vertices()[0].x + 2, 1e-5f);

    // The mirrored part must still face outwards from its own centre.
    const auto& v = combined->vertices();
    const auto& t = combined->triangles();
    Vector3 centre{0, 3, 0};
    for (size_t i = box->triangles().size(); i < t.size(); i += 3) {
        Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        ASSERT_GT(Vector3::Dot(face, (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f - centre), 0);
    }
}

TEST(MeshTest, StretchedPartsKeepTheNormalsOfTheirStretchedSurface) {
    auto sphere = Mesh::CreateSphere(0.5f, 16, 12);
    auto stretched = Mesh::Combine(
        {{sphere, Matrix4x4::TRS({}, Quaternion::Identity(), {4, 1, 1}), Color::White()}});
    // The surface is the ellipsoid x^2/2^2 + y^2/0.5^2 + z^2/0.5^2 = 1; its normal is the
    // gradient. Normals moved like directions would lean towards the long axis instead.
    for (size_t i = 0; i < stretched->vertexCount(); ++i) {
        Vector3 p = stretched->vertices()[i];
        Vector3 expected = Vector3{p.x / 4.0f, p.y / 0.25f, p.z / 0.25f}.Normalized();
        ASSERT_GT(Vector3::Dot(stretched->normals()[i], expected), 0.999f) << "vertex " << i;
    }
}

TEST(MeshTest, BadDataIsRefusedAndTheMeshStaysUsable) {
    Debug::SetStandardErrorEnabled(false);
    auto mesh = Mesh::CreateBox();
    size_t triangles = mesh->triangles().size();
    uint64_t version = mesh->version();
    mesh->SetTriangles({0, 1});              // not a whole triangle
    mesh->SetTriangles({0, 1, 9999});        // index out of range
    mesh->SetColors(std::vector<Color>(3));  // wrong count
    EXPECT_EQ(mesh->AddBlendShape({"bad", std::vector<Vector3>(2), {}}), -1);
    Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(mesh->triangles().size(), triangles);
    EXPECT_TRUE(mesh->colors().empty());
    EXPECT_EQ(mesh->version(), version);

    EXPECT_EQ(
        mesh->AddBlendShape({"grow", std::vector<Vector3>(mesh->vertexCount(), {0, 1, 0}), {}}), 0);
    EXPECT_EQ(mesh->GetBlendShapeIndex("grow"), 0);
    EXPECT_EQ(mesh->GetBlendShapeIndex("missing"), -1);
}

}  // namespace
}  // namespace ff
