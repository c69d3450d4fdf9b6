/*
 * Holds a triangle mesh, builds box, sphere, capsule and cylinder shapes, and joins several meshes
 * into one. The setters for normals, colours and triangles check their input against the current
 * vertex count, so the vertices have to go in first; Finish and Combine keep to that order. Input
 * that fails a check is logged and leaves the mesh as it was. Accepted changes to geometry or
 * colours end in Touch, which renews the bounds and the version number. The round and flat shapes
 * are collected in a Builder, which settles the winding before the mesh is made.
 */
#include "Platform/Render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Debug.h"

namespace ff {

// ---------------------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------------------

void Mesh::Touch() {
    ++version_;
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from the first vertex keeps the box to the vertices alone: x values 3 and 5 give
    // 3..5, with no other point drawn in.
    bounds_ = {vertices_[0], vertices_[0]};
    for (const Vector3& v : vertices_) bounds_.Encapsulate(v);
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Normals and colours of the right length stay, so vertices can be moved without losing the
    // paint. Kept normals are not worked out again here; call RecalculateNormals if the surface
    // has turned.
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (colors_.size() != vertices_.size()) colors_.clear();
    // Deltas belong to vertices by index, so a shape of another length cannot be applied. Dropping
    // one moves the later shapes down, and indices that AddBlendShape returned earlier shift with
    // them.
    std::erase_if(blendShapes_,
                  [&](const BlendShape& s) { return s.deltaVertices.size() != vertices_.size(); });
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    if (normals.size() != vertices_.size()) {
        Debug::LogError("Mesh.SetNormals: '" + name_ + "' needs one normal per vertex; ignored");
        return;
    }
    normals_ = std::move(normals);
    Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != vertices_.size()) {
        Debug::LogError("Mesh.SetColors: '" + name_ + "' needs one colour per vertex; ignored");
        return;
    }
    colors_ = std::move(colors);
    Touch();
}

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    // An empty list passes both tests and clears the triangles. With 4 vertices {0, 1, 2} is
    // taken, while {0, 1, 4} and {0, 1} are refused.
    bool inRange = std::all_of(indices.begin(), indices.end(),
                               [&](uint32_t i) { return i < vertices_.size(); });
    if (indices.size() % 3 != 0 || !inRange) {
        Debug::LogError("Mesh.SetTriangles: '" + name_ +
                        "' needs three indices per triangle, each below the vertex count; ignored");
        return;
    }
    indices_ = std::move(indices);
    Touch();
}

// Adds each triangle's face normal to its three corners and normalises at the end. Smoothing
// follows shared indices, not shared places: the faces of CreateBox have separate vertices, so
// their edges stay hard. The direction comes from the corner order, so the winding must be right
// beforehand.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(vertices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // Unnormalised: larger triangles weigh more.
        Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = n.Normalized();
    normals_ = std::move(normals);
    Touch();
}

int Mesh::AddBlendShape(BlendShape shape) {
    bool normalsOk = shape.deltaNormals.empty() || shape.deltaNormals.size() == vertices_.size();
    if (shape.deltaVertices.size() != vertices_.size() || !normalsOk) {
        Debug::LogError("Mesh.AddBlendShape: shape '" + shape.name + "' of '" + name_ +
                        "' needs one delta per vertex; ignored");
        return -1;
    }
    blendShapes_.push_back(std::move(shape));
    // Touch is not needed, since the bounds come from the base vertices and a new shape leaves
    // those alone. The version still has to change.
    ++version_;
    return static_cast<int>(blendShapes_.size()) - 1;
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    // When two shapes have the same name, the first one added is found.
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------

namespace {

// Collects vertices and triangles; every triangle is wound so that its face normal agrees
// with its vertex normals, which keeps the winding right whatever order a shape lists corners.
struct Builder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<uint32_t> indices;

    uint32_t Add(Vector3 p, Vector3 n) {
        positions.push_back(p);
        normals.push_back(n);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vector3 face = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The length of the cross product is twice the area, so this drops triangles smaller than
        // about 5e-8 square units.
        if (face.SqrLength() < 1e-14f) return;  // degenerate (pole of a sphere)
        // The corner normals point outwards, so a negative dot product means that the face looks
        // inwards, and swapping two corners turns it round. Vertices must therefore be added with
        // their final normals before a triangle uses them.
        if (Vector3::Dot(face, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // The corners must run round the edge in either direction, because the split goes from a to c.
    // Listed crosswise, the two halves would overlap.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetTriangles(std::move(indices));
        return mesh;
    }
};

// Rings of a round shape from the top pole down; each ring is offset along Y.
struct Ring {
    float polar;    // radians from +Y
    float yOffset;  // added to the sphere point
};

// Adds one row of vertices per ring and joins neighbouring rows with quads. The offset moves a
// point but not its normal, which lets a capsule pull the two halves of a sphere apart.
void AddRoundShape(Builder& b, float radius, int segments, const std::vector<Ring>& rings) {
    // The first and last columns lie at the same place (azimuth 0 and 2 pi), so a quad can reach s
    // + 1 without wrapping round. 24 segments make 25 columns.
    const uint32_t columns = static_cast<uint32_t>(segments) + 1;
    uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (const Ring& ring : rings) {
        for (int s = 0; s <= segments; ++s) {
            float azimuth = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n{std::sin(ring.polar) * std::cos(azimuth), std::cos(ring.polar),
                      std::sin(ring.polar) * std::sin(azimuth)};
            b.Add(n * radius + Vector3{0, ring.yOffset, 0}, n);
        }
    }
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // The same column in ring r and in the ring below it. With first 0, 25 columns, r = 1
            // and s = 2, a is 27 and c is 52. At a pole one side of the quad shrinks to a point,
            // and Triangle drops the half that has no area.
            uint32_t a = first + r * columns + s;
            uint32_t c = first + (r + 1) * columns + s;
            b.Quad(a, a + 1, c + 1, c);
        }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreateBox(Vector3 size) {
    Builder b;
    Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    // Each pass makes two opposite faces. A box corner needs a different normal on each of its
    // three faces, so every face has its own four vertices, 24 in all. For axis 0 the normal is
    // plus or minus X, u is Y and v is Z. The corners are listed in the same order for both signs,
    // and Triangle corrects the side that comes out inwards.
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 u = axes[(axis + 1) % 3];
        Vector3 v = axes[(axis + 2) % 3];
        for (float sign : {1.0f, -1.0f}) {
            Vector3 n = axes[axis] * sign;
            Vector3 center = Vector3::Scale(n, h);
            Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
            uint32_t i0 = b.Add(center - du - dv, n);
            uint32_t i1 = b.Add(center + du - dv, n);
            uint32_t i2 = b.Add(center + du + dv, n);
            uint32_t i3 = b.Add(center - du + dv, n);
            b.Quad(i0, i1, i2, i3);
        }
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Ring> list;
    // The value counts the bands between the poles, so there is one row more: 16 bands give 17
    // rows, and with 24 segments 17 * 25 = 425 vertices.
    for (int r = 0; r <= rings; ++r) list.push_back({kPi * static_cast<float>(r) / rings, 0});
    Builder b;
    AddRoundShape(b, radius, segments, list);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // Radius 0.5 and height 2 put the cap centres at +0.5 and -0.5. A height below twice the
    // radius gives 0, and the shape becomes a sphere.
    float half = std::max(0.0f, height * 0.5f - radius);  // centre of each cap
    std::vector<Ring> list;
    for (int r = 0; r <= capRings; ++r) list.push_back({0.5f * kPi * r / capRings, half});
    // Begins at the equator again, where the upper cap ended. The quads between these two equal
    // rings form the straight side; when half is 0 they have no area and are dropped.
    for (int r = 0; r <= capRings; ++r)
        list.push_back({0.5f * kPi * (1 + static_cast<float>(r) / capRings), -half});
    Builder b;
    AddRoundShape(b, radius, segments, list);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    Builder b;
    float half = height * 0.5f;
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / segments;
        Vector3 n{std::cos(a), 0, std::sin(a)};
        uint32_t top = b.Add(n * radius + Vector3{0, half, 0}, n);
        b.Add(n * radius - Vector3{0, half, 0}, n);
        // Vertices come in pairs, top then bottom, so top - 2 and top - 1 are the pair before. At
        // s = 1 top is 2 and the quad is 0, 2, 3, 1.
        if (s > 0) b.Quad(top - 2, top, top + 1, top - 1);
    }
    // The caps get rim vertices of their own with normals straight up or down. Sharing those of
    // the wall would shade the sharp edge as if it were round.
    for (float sign : {1.0f, -1.0f}) {
        Vector3 n{0, sign, 0};
        uint32_t center = b.Add({0, half * sign, 0}, n);
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / segments;
            uint32_t rim = b.Add({std::cos(a) * radius, half * sign, std::sin(a) * radius}, n);
            if (s > 0) b.Triangle(center, rim - 1, rim);
        }
    }
    return b.Finish("Cylinder");
}

// Bakes each part's transform and tint into one list of vertices. Parts without a mesh are
// skipped, and blend shapes of the parts are not carried over.
std::shared_ptr<Mesh> Mesh::Combine(const std::vector<MeshPart>& parts, std::string name) {
    std::vector<Vector3> positions, normals;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        // Shifts the part's indices past the vertices already collected: after a box of 24
        // vertices, index 0 of the next part becomes 24.
        uint32_t base = static_cast<uint32_t>(positions.size());
        // Normals go through the inverse transpose so that stretched parts stay lit right.
        Matrix4x4 inv = part.transform.Inverse();
        for (size_t i = 0; i < m.vertexCount(); ++i) {
            positions.push_back(part.transform.MultiplyPoint3x4(m.vertices_[i]));
            // Parts without normals get up, and parts without colours get white, so that both
            // lists stay as long as the positions and pass the setters' checks.
            Vector3 n = i < m.normals_.size() ? m.normals_[i] : Vector3::Up();
            Vector3 t{inv.m[0][0] * n.x + inv.m[0][1] * n.y + inv.m[0][2] * n.z,
                      inv.m[1][0] * n.x + inv.m[1][1] * n.y + inv.m[1][2] * n.z,
                      inv.m[2][0] * n.x + inv.m[2][1] * n.y + inv.m[2][2] * n.z};
            normals.push_back(t.Normalized());
            Color c = i < m.colors_.size() ? m.colors_[i] : Color::White();
            colors.push_back(
                {c.r * part.color.r, c.g * part.color.g, c.b * part.color.b, c.a * part.color.a});
        }
        // A mirroring transform turns the triangles inside out; flip them back.
        const auto& t = part.transform.m;
        // Only the sign matters. A scale of (-1, 1, 1) gives -1 and the corners are swapped;
        // mirroring along two axes gives +1, because the two cancel out.
        float det = t[0][0] * (t[1][1] * t[2][2] - t[2][1] * t[1][2]) -
                    t[1][0] * (t[0][1] * t[2][2] - t[2][1] * t[0][2]) +
                    t[2][0] * (t[0][1] * t[1][2] - t[1][1] * t[0][2]);
        for (size_t i = 0; i + 2 < m.indices_.size(); i += 3) {
            uint32_t a = m.indices_[i], b = m.indices_[i + 1], c = m.indices_[i + 2];
            if (det < 0) std::swap(b, c);
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
    }
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(indices));
    return mesh;
}

}  // namespace ff
