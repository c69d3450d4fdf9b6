/*
 * Recolours the vertices of the MeshRenderer on the same object by sphere, fill or image, and
 * turns the colours into pixels and back for PaintStorage. The painting methods first call
 * SyncWithMesh, which fits the per-vertex stroke numbers to the mesh and notices colours written
 * by others. They then write through the renderer and record its colour version, so that their own
 * write is not taken for a foreign one. Stroke numbers come from one counter for all surfaces and
 * decide which sphere keeps a vertex.
 */
#include "Platform/Paint/PaintableSurface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render/MeshRenderer.h"

namespace ff {

namespace {

// Part of the saved format: FromImage wants the exact size, so with another width here a file
// saved as 256x4 for 1000 vertices would no longer load.
constexpr int kMaxImageWidth = 256;

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128. A colour that came from a byte
// returns to the same byte.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f));
}

uint64_t& StrokeCounter() {
    static uint64_t counter = 0;
    return counter;
}

}  // namespace

uint64_t PaintableSurface::NewStroke() {
    return ++StrokeCounter();
}

MeshRenderer* PaintableSurface::renderer() const {
    return GetComponent<MeshRenderer>();
}

size_t PaintableSurface::vertexCount() const {
    MeshRenderer* r = renderer();
    return r ? r->localVertices().size() : 0;
}

bool PaintableSurface::SyncWithMesh() {
    MeshRenderer* r = renderer();
    if (!r || !r->mesh()) return false;
    const size_t count = r->localVertices().size();
    if (count != syncedCount_ || strokeOf_.size() != count) {
        // A new mesh: no stroke covers any of its vertices yet.
        strokeOf_.assign(count, 0);
        syncedCount_ = count;
        ++epoch_;
    } else if (r->colorVersion() != syncedColorVersion_) {
        ++epoch_;  // written from outside: painters look again
    }
    // Painting indexes colours by vertex, so a list of the wrong length is replaced by white. The
    // version is read after this, or the fill would count as an outside write next time.
    if (r->vertexColors().size() != count) r->FillVertexColors(Color::White());
    syncedColorVersion_ = r->colorVersion();
    return true;
}

size_t PaintableSurface::PaintSphere(Vector3 center, float radius, Color color, PaintSpace space) {
    return PaintSphere(center, radius, color, space, NewStroke());
}

size_t PaintableSurface::PaintSphere(Vector3 center, float radius, Color color, PaintSpace space,
                                     uint64_t stroke) {
    // Written as a negation so that a NaN radius is refused too. A radius of 0 still reaches
    // vertices exactly at the centre.
    if (!(radius >= 0) || !SyncWithMesh()) return 0;
    MeshRenderer* r = renderer();
    const std::vector<Vector3>& vertices = r->DeformedVertices();
    const std::vector<Color>& current = r->vertexColors();
    const float radiusSquared = radius * radius;
    const Matrix4x4 toWorld = transform().LocalToWorldMatrix();

    std::vector<Color> colors;  // copied only when something changes
    size_t changed = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // With 7 stored, stroke 5 is turned away, while 7 itself may paint again and 8 takes over.
        if (strokeOf_[i] > stroke) continue;  // a newer stroke owns it
        const Vector3 p =
            space == PaintSpace::World ? toWorld.MultiplyPoint3x4(vertices[i]) : vertices[i];
        if ((p - center).SqrLength() > radiusSquared) continue;
        // Recorded even when the colour already matches, so that an older stroke cannot repaint
        // the vertex later.
        strokeOf_[i] = stroke;
        if (current[i] == color) continue;
        if (colors.empty()) colors = current;
        colors[i] = color;
        ++changed;
    }
    if (changed > 0) {
        r->SetVertexColors(std::move(colors));
        syncedColorVersion_ = r->colorVersion();
    }
    return changed;
}

void PaintableSurface::TakeWholeSurface() {
    // Replacing every colour counts as the newest stroke: older painters leave it alone.
    std::fill(strokeOf_.begin(), strokeOf_.end(), NewStroke());
    ++epoch_;
    // The version is taken here, so callers have to write their colours before they call this.
    if (MeshRenderer* r = renderer()) syncedColorVersion_ = r->colorVersion();
}

void PaintableSurface::Fill(Color color) {
    if (!SyncWithMesh()) return;
    renderer()->FillVertexColors(color);
    TakeWholeSurface();
}

bool PaintableSurface::TakeMaterialColor() {
    if (tookMaterialColor_) return true;
    if (!SyncWithMesh()) return false;
    MeshRenderer* r = renderer();
    Material& material = r->material();
    const Color tint = material.color();
    std::vector<Color> colors = r->vertexColors();
    // A vertex red of 0.5 under a material red of 0.8 becomes 0.4, and the material's red then
    // goes to 1. Alpha is not folded in: it stays in the material.
    for (Color& c : colors) c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a};
    r->SetVertexColors(std::move(colors));
    material.SetColor({1, 1, 1, tint.a});
    syncedColorVersion_ = r->colorVersion();
    ++epoch_;
    tookMaterialColor_ = true;
    return true;
}

int PaintableSurface::VertexImageWidth(size_t vertexCount) {
    return static_cast<int>(std::min<size_t>(vertexCount, kMaxImageWidth));
}

int PaintableSurface::VertexImageHeight(size_t vertexCount) {
    const size_t width = static_cast<size_t>(VertexImageWidth(vertexCount));
    // Rounds up to whole rows: 1000 vertices give width 256 and (1000 + 255) / 256 = 4 rows, with
    // 24 pixels spare. No vertices give 0 without dividing by 0.
    return width == 0 ? 0 : static_cast<int>((vertexCount + width - 1) / width);
}

PaintImage PaintableSurface::ToImage() const {
    PaintImage image;
    MeshRenderer* r = renderer();
    if (!r) return image;
    const std::vector<Color>& colors = r->vertexColors();
    const size_t count = r->localVertices().size();
    image.width = VertexImageWidth(count);
    image.height = VertexImageHeight(count);
    image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
    for (size_t i = 0; i < count; ++i) {
        // This method does not sync, so vertices without a colour are read as white, the same
        // value SyncWithMesh would fill in.
        const Color c = i < colors.size() ? colors[i] : Color::White();
        uint8_t* px = &image.rgba[i * 4];
        px[0] = ToByte(c.r);
        px[1] = ToByte(c.g);
        px[2] = ToByte(c.b);
        px[3] = ToByte(c.a);
    }
    return image;
}

bool PaintableSurface::FromImage(const PaintImage& image) {
    if (!SyncWithMesh()) {
        Debug::LogError("PaintableSurface on '" + gameObject()->name() + "' has no mesh to paint");
        return false;
    }
    const size_t count = strokeOf_.size();
    const int width = VertexImageWidth(count), height = VertexImageHeight(count);
    // Checked before any colour is written; the byte count matters too, since the loop below reads
    // four bytes for each vertex.
    if (image.width != width || image.height != height ||
        image.rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Debug::LogError("PaintableSurface on '" + gameObject()->name() + "': an image of " +
                        std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " does not fit its " + std::to_string(count) + " vertices (" +
                        std::to_string(width) + "x" + std::to_string(height) + ")");
        return false;
    }
    std::vector<Color> colors(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &image.rgba[i * 4];
        colors[i] = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    }
    renderer()->SetVertexColors(std::move(colors));
    TakeWholeSurface();
    return true;
}

bool PaintableSurface::Save(std::string_view name) const {
    PaintImage image = ToImage();
    if (image.width == 0) {
        Debug::LogError("PaintableSurface on '" + gameObject()->name() +
                        "' has no vertices to save as '" + std::string(name) + "'");
        return false;
    }
    return PaintStorage::Save(name, image);
}

bool PaintableSurface::Load(std::string_view name) {
    const size_t count = vertexCount();
    if (count == 0) {
        Debug::LogError("PaintableSurface on '" + gameObject()->name() +
                        "' has no vertices to load '" + std::string(name) + "' into");
        return false;
    }
    auto image = PaintStorage::Load(name, VertexImageWidth(count), VertexImageHeight(count));
    return image && FromImage(*image);
}

}  // namespace ff
