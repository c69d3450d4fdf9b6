#pragma once
// Draws a mesh with a material at its object's transform, on its object's render layer.
//
// Colours: the drawn colour of a vertex is material colour x vertex colour. The vertex
// colours start as the mesh's (white when it has none) and belong to this renderer, so a
// painter can write them (`SetVertexColors`, `SetVertexColor`) without touching other
// renderers that share the mesh.
//
// Materials: `sharedMaterial()` may be shared; `material()` makes this renderer's own copy on
// first use (named "<name> (Instance)") and returns it from then on.

#include <memory>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Render/Bounds.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"

namespace ff {

class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh);  // resets vertex colours and blend weights

    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    bool HasMaterial() const { return material_ != nullptr; }
    // This renderer's own copy (made on first call; a default lit material if none was set).
    Material& material();

    // -- Geometry in local space, for painters and hit tests (empty without a mesh) --
    const std::vector<Vector3>& localVertices() const;
    const std::vector<Vector3>& localNormals() const;

    // -- Per-vertex colours (one per mesh vertex) --
    const std::vector<Color>& vertexColors() const { return colors_; }
    // Must hold one colour per vertex; a wrong count is logged and ignored.
    bool SetVertexColors(std::vector<Color> colors);
    void SetVertexColor(size_t index, Color color);  // out of range is logged and ignored
    void FillVertexColors(Color color);
    uint64_t colorVersion() const { return colorVersion_; }  // bumped by every colour write

    // True while the drawn vertices, normals and colours are the mesh's own (no colour written,
    // no blend shape weighted): such renderers can share one copy of the mesh on the GPU and
    // be drawn together.
    bool DrawsMeshAsIs() const { return !ownColors_ && !HasActiveBlendShapes(); }

    // -- Blend shapes: weight 0..100 per shape of the mesh --
    float GetBlendShapeWeight(int index) const;  // 0 for an unknown index
    void SetBlendShapeWeight(int index, float weight);
    bool HasActiveBlendShapes() const;
    // Vertices and normals with the weighted shapes applied (the mesh's own without any).
    const std::vector<Vector3>& DeformedVertices() const;
    const std::vector<Vector3>& DeformedNormals() const;
    uint64_t deformVersion() const { return deformVersion_; }

    // Mesh bounds moved into world space (loose: the box around the transformed box).
    Bounds worldBounds() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ResetPerVertexState();
    void RebuildDeformed() const;

    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
    std::vector<Color> colors_;
    bool ownColors_ = false;  // written since the mesh was set
    uint64_t colorVersion_ = 1;
    uint64_t meshVersion_ = 0;  // mesh version the per-vertex state was built for
    std::vector<float> weights_;
    uint64_t deformVersion_ = 1;
    mutable uint64_t deformedFor_ = 0;
    mutable std::vector<Vector3> deformedVertices_;
    mutable std::vector<Vector3> deformedNormals_;
};

}  // namespace ff
