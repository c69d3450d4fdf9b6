#pragma once
// Triangle meshes in local space, and the procedural shapes figures are built from.
//
// A mesh is shared by the renderers that show it (`std::shared_ptr<Mesh>`); per-renderer
// state (vertex colours written by painting, blend-shape weights, material copies) lives on
// the renderer, so painting one part never paints another that shares its mesh.
// Shapes are centred on the origin, Y up, and built with outward normals.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Render/Bounds.h"

namespace ff {

// Per-vertex offsets that are added with weight / 100 (weights run 0..100).
struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals;  // empty = normals unchanged
};

class Mesh;

// One piece of a composed mesh: a shape placed by a local matrix and tinted by a vertex colour.
struct MeshPart {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 transform = Matrix4x4::Identity();
    Color color = Color::White();
};

class Mesh {
  public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Setting vertices drops colours, normals or blend shapes of another length.
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);     // same count as vertices
    void SetColors(std::vector<Color> colors);         // same count, or empty = white
    void SetTriangles(std::vector<uint32_t> indices);  // three per triangle, < vertex count
    void RecalculateNormals();                         // smooth, area weighted
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<uint32_t>& triangles() const { return indices_; }
    size_t vertexCount() const { return vertices_.size(); }

    // Returns the new shape's index, or -1 (logged) when the delta count is wrong.
    int AddBlendShape(BlendShape shape);
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    int GetBlendShapeIndex(const std::string& name) const;  // -1 when absent
    const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }

    const Bounds& bounds() const { return bounds_; }
    // Bumped by every change, so GPU copies know when to upload again.
    uint64_t version() const { return version_; }

    // -- Procedural shapes --
    static std::shared_ptr<Mesh> CreateBox(Vector3 size = Vector3::One());
    static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24,
                                              int rings = 16);
    // Along Y; `height` includes both caps (at least 2 * radius).
    static std::shared_ptr<Mesh> CreateCapsule(float radius = 0.5f, float height = 2.0f,
                                               int segments = 24, int capRings = 8);
    static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 2.0f,
                                                int segments = 24);
    // Joins the parts into one mesh; each part's vertices take its colour.
    static std::shared_ptr<Mesh> Combine(const std::vector<MeshPart>& parts,
                                         std::string name = "Combined");

  private:
    void Touch();

    std::string name_ = "Mesh";
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace ff
