#pragma once
// The paintable surface of one mesh part: the per-vertex colours of the MeshRenderer on the
// same object. Painting writes only this renderer's colours, so other parts (even ones that
// share the mesh or overlap in space) are never touched.
//
// Strokes are ordered: every paint gets a sequence number, and a vertex keeps the colour of
// the newest stroke that covered it. Painters that repaint every frame therefore never fight
// over a vertex, whatever their update order, and a painter whose sphere has not changed
// writes nothing (no colour upload). Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Paint/PaintStorage.h"

namespace ff {

class MeshRenderer;

enum class PaintSpace : uint8_t {
    World,  // centre in world space, radius in world units
    Local,  // centre and radius in the surface object's local (mesh) space
};

class PaintableSurface : public Component {
  public:
    // The renderer on this object; null (and nothing paintable) without one.
    MeshRenderer* renderer() const;
    size_t vertexCount() const;

    // Colours every vertex within `radius` of `center`; returns how many changed colour.
    size_t PaintSphere(Vector3 center, float radius, Color color,
                       PaintSpace space = PaintSpace::World);
    // The same as one stroke of sequence `stroke` (see NewStroke): vertices that a newer
    // stroke already covered keep their colour.
    size_t PaintSphere(Vector3 center, float radius, Color color, PaintSpace space,
                       uint64_t stroke);
    void Fill(Color color);
    // Moves the renderer's material colour into the vertex colours (each one multiplied by
    // it) and leaves the material white: what is drawn stays the same, and a colour painted
    // from then on is drawn as itself instead of tinted by the material. Once per surface;
    // false without a renderer.
    bool TakeMaterialColor();
    bool tookMaterialColor() const { return tookMaterialColor_; }

    // Sequence numbers for strokes; later numbers win. Shared by all surfaces.
    static uint64_t NewStroke();
    // Changes whenever the colours were replaced as a whole (fill, load, a new mesh, a write
    // to the renderer from elsewhere): painters that skip unchanged spheres look again then.
    uint64_t epoch() {
        SyncWithMesh();
        return epoch_;
    }

    // Vertex colours as an image of VertexImageWidth x VertexImageHeight pixels, vertex i at
    // pixel (i % width, i / width); the pixels after the last vertex are transparent.
    PaintImage ToImage() const;
    // False (logged) when the image does not fit this surface; nothing changes then.
    bool FromImage(const PaintImage& image);
    static int VertexImageWidth(size_t vertexCount);
    static int VertexImageHeight(size_t vertexCount);

    // Saves / loads the colours by name (see PaintStorage). A missing, unreadable or
    // mismatched file is logged and leaves the surface as it was.
    bool Save(std::string_view name) const;
    bool Load(std::string_view name);

  private:
    bool SyncWithMesh();  // false without a renderer or mesh
    void TakeWholeSurface();

    std::vector<uint64_t> strokeOf_;  // per vertex: the stroke that last wrote it
    size_t syncedCount_ = 0;
    uint64_t syncedColorVersion_ = 0;
    uint64_t epoch_ = 1;
    bool tookMaterialColor_ = false;
};

}  // namespace ff
