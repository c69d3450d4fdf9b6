/*
 * Holds what one renderer adds to a shared mesh: vertex colours, blend weights and possibly a
 * material copy. SetMesh rebuilds the per-vertex state, and the setters then change it and bump a
 * version counter so that cached copies can be seen as stale. Writing colours or weighting a shape
 * also ends DrawsMeshAsIs, which takes the renderer out of batches that share the mesh's buffers.
 * Deformed geometry is computed only when asked for and kept until the weights or the mesh change.
 */
#include "Platform/Render/MeshRenderer.h"

#include <algorithm>
#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render/RenderRegistry.h"

namespace ff {

namespace {
using Registry = internal::RenderRegistry<MeshRenderer>;
// Returned by reference when there is no mesh, so it has to outlive every call.
const std::vector<Vector3> kNoVectors;
}  // namespace

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : material_(std::move(material)) {
    SetMesh(std::move(mesh));
}

void MeshRenderer::OnEnable() {
    Registry::Add(this);
}
// The registry holds plain pointers that frame assembly follows, so the entry must be gone before
// this object is.
void MeshRenderer::OnDisable() {
    Registry::Remove(this);
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ResetPerVertexState();
}

void MeshRenderer::ResetPerVertexState() {
    meshVersion_ = mesh_ ? mesh_->version() : 0;
    size_t count = mesh_ ? mesh_->vertexCount() : 0;
    // Mesh colours are taken only when there is one per vertex; otherwise every vertex starts
    // white.
    if (mesh_ && mesh_->colors().size() == count)
        colors_ = mesh_->colors();
    else
        colors_.assign(count, Color::White());
    // Copied or white colours don't count as written, so the renderer can share the mesh's buffers
    // again.
    ownColors_ = false;
    ++colorVersion_;
    weights_.assign(mesh_ ? mesh_->blendShapeCount() : 0, 0.0f);
    ++deformVersion_;
}

// Clears ownership, so the next material() call clones the new material instead of writing to one
// that others may use.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

Material& MeshRenderer::material() {
    if (!material_) {
        material_ = std::make_shared<Material>();
        material_->SetName(material_->name() + " (Instance)");
    } else if (!ownsMaterial_) {
        // Replaces the shared pointer with the copy, so sharedMaterial() returns the copy from
        // here on too.
        material_ = material_->CloneInstance();
    }
    ownsMaterial_ = true;
    return *material_;
}

const std::vector<Vector3>& MeshRenderer::localVertices() const {
    return mesh_ ? mesh_->vertices() : kNoVectors;
}
const std::vector<Vector3>& MeshRenderer::localNormals() const {
    return mesh_ ? mesh_->normals() : kNoVectors;
}

bool MeshRenderer::SetVertexColors(std::vector<Color> colors) {
    size_t count = mesh_ ? mesh_->vertexCount() : 0;
    if (colors.size() != count) {
        Debug::LogError("MeshRenderer.SetVertexColors on '" + gameObject()->name() + "': got " +
                        std::to_string(colors.size()) + " colours for " + std::to_string(count) +
                        " vertices; ignored");
        return false;
    }
    colors_ = std::move(colors);
    ownColors_ = true;
    ++colorVersion_;
    return true;
}

void MeshRenderer::SetVertexColor(size_t index, Color color) {
    if (index >= colors_.size()) {
        Debug::LogError("MeshRenderer.SetVertexColor on '" + gameObject()->name() + "': index " +
                        std::to_string(index) + " is out of range; ignored");
        return;
    }
    colors_[index] = color;
    ownColors_ = true;
    ++colorVersion_;
}

// Counts as a write even when the fill is white, so the renderer stops sharing mesh buffers until
// SetMesh.
void MeshRenderer::FillVertexColors(Color color) {
    std::fill(colors_.begin(), colors_.end(), color);
    ownColors_ = true;
    ++colorVersion_;
}

float MeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // Resizing keeps the weights already set and gives the new shapes 0.
    if (mesh_ && weights_.size() != static_cast<size_t>(mesh_->blendShapeCount()))
        weights_.resize(mesh_->blendShapeCount(), 0.0f);  // shapes added after SetMesh
    if (index < 0 || index >= static_cast<int>(weights_.size())) {
        Debug::LogWarning("MeshRenderer.SetBlendShapeWeight on '" + gameObject()->name() +
                          "': the mesh has no blend shape " + std::to_string(index));
        return;
    }
    // An unchanged weight leaves the version alone, which spares a rebuild of the deformed
    // vertices.
    if (weights_[index] == weight) return;
    weights_[index] = weight;
    ++deformVersion_;
}

bool MeshRenderer::HasActiveBlendShapes() const {
    return std::any_of(weights_.begin(), weights_.end(), [](float w) { return w != 0.0f; });
}

void MeshRenderer::RebuildDeformed() const {
    // Joins both versions in one key, the mesh's in the upper half: mesh version 2 with deform
    // version 3 gives 0x200000003. A change to either one triggers a rebuild.
    uint64_t key = deformVersion_ ^ (mesh_->version() << 32);
    if (deformedFor_ == key) return;
    deformedFor_ = key;
    deformedVertices_ = mesh_->vertices();
    deformedNormals_ = mesh_->normals();
    const auto& shapes = mesh_->blendShapes();
    for (size_t s = 0; s < shapes.size() && s < weights_.size(); ++s) {
        // Weight 50 adds half of each offset. Weights aren't clamped, so 150 adds one and a half
        // times.
        float w = weights_[s] / 100.0f;
        if (w == 0.0f) continue;
        for (size_t i = 0; i < deformedVertices_.size(); ++i)
            deformedVertices_[i] += shapes[s].deltaVertices[i] * w;
        // Empty normal deltas fail this size test, and the shape then moves vertices only.
        if (shapes[s].deltaNormals.size() == deformedNormals_.size())
            for (size_t i = 0; i < deformedNormals_.size(); ++i)
                deformedNormals_[i] += shapes[s].deltaNormals[i] * w;
    }
    // Added offsets change the length of the normals, so they are brought back to unit length once
    // all shapes are in.
    if (!shapes.empty())
        for (Vector3& n : deformedNormals_) n = n.Normalized();
}

const std::vector<Vector3>& MeshRenderer::DeformedVertices() const {
    if (!mesh_) return kNoVectors;
    // With all weights 0 the mesh's own array is returned, with no copy made.
    if (!HasActiveBlendShapes()) return mesh_->vertices();
    RebuildDeformed();
    return deformedVertices_;
}

const std::vector<Vector3>& MeshRenderer::DeformedNormals() const {
    if (!mesh_) return kNoVectors;
    if (!HasActiveBlendShapes()) return mesh_->normals();
    RebuildDeformed();
    return deformedNormals_;
}

Bounds MeshRenderer::worldBounds() const {
    Vector3 p = transform().position();
    // Nothing to enclose: a box of zero size at the object's position.
    if (!mesh_ || mesh_->vertexCount() == 0) return {p, p};
    const Bounds& b = mesh_->bounds();
    Matrix4x4 m = transform().LocalToWorldMatrix();
    // Starts from a real corner, since an empty box at the origin would stretch the result to
    // include the origin.
    Bounds out{m.MultiplyPoint3x4(b.min), m.MultiplyPoint3x4(b.min)};
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` pick min or max per axis: 5 (binary 101) is max x, min y, max z. All
        // eight corners are needed because rotation can make any of them the outermost.
        Vector3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                       (i & 4) ? b.max.z : b.min.z};
        out.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return out;
}

}  // namespace ff
