/*
 * Collects coloured and textured quads into shared vertex and index arrays, plus commands that
 * each cover a run of indices. The public Add methods all end in AddQuad, which extends the last
 * command or starts a new one when the texture or clip changes. Only neighbouring quads are
 * merged, since they must draw in the order they were added. The lists grow until Clear, which
 * also drops clips still on the stack.
 */
#include "Platform/Render/DrawList2D.h"

#include <algorithm>
#include <cmath>

namespace ff {

namespace {
uint8_t ToByte(float v) {
    // Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

void DrawList2D::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clips_.clear();
}

void DrawList2D::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, Color c, const std::shared_ptr<Texture>& texture) {
    // A fully transparent quad is dropped before it can start a command and split a batch.
    if (c.a <= 0.0f) return;
    Rect clip = CurrentClip();
    if (commands_.empty() || commands_.back().texture != texture ||
        !(commands_.back().clip == clip))
        commands_.push_back({texture, clip, static_cast<uint32_t>(indices_.size()), 0});
    uint8_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back({x0, y0, u0, v0, r, g, b, a});
    vertices_.push_back({x1, y0, u1, v0, r, g, b, a});
    vertices_.push_back({x1, y1, u1, v1, r, g, b, a});
    vertices_.push_back({x0, y1, u0, v1, r, g, b, a});
    // Two triangles share the diagonal from (x0, y0) to (x1, y1); for base 4 the indices are 4, 5,
    // 6 and 4, 6, 7.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    commands_.back().indexCount += 6;
}

void DrawList2D::AddRect(const Rect& rect, Color color) {
    AddQuad(rect.x, rect.y, rect.xMax(), rect.yMax(), 0, 0, 1, 1, color, nullptr);
}

void DrawList2D::AddImage(const Rect& rect, const std::shared_ptr<Texture>& texture, Color tint,
                          Rect uv) {
    AddQuad(rect.x, rect.y, rect.xMax(), rect.yMax(), uv.x, uv.y, uv.xMax(), uv.yMax(), tint,
            texture);
}

void DrawList2D::AddText(const Font& font, std::string_view utf8, Vector2 origin, float pixelSize,
                         Color color) {
    if (!font.IsValid()) return;
    // Kept per thread so its storage is reused between calls; LayoutLine appends, hence the clear.
    static thread_local std::vector<GlyphQuad> quads;
    quads.clear();
    font.LayoutLine(utf8, pixelSize, origin.x, origin.y, quads);
    for (const GlyphQuad& q : quads)
        AddQuad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, color, font.atlas());
}

void DrawList2D::AddRectOutline(const Rect& r, float t, Color color) {
    AddRect({r.x, r.y, r.width, t}, color);
    AddRect({r.x, r.yMax() - t, r.width, t}, color);
    // The sides stop short of the top and bottom bars so that a translucent colour is not blended
    // twice in the corners: height 50 with t 2 leaves 46.
    AddRect({r.x, r.y + t, t, r.height - 2 * t}, color);
    AddRect({r.xMax() - t, r.y + t, t, r.height - 2 * t}, color);
}

void DrawList2D::PushClip(const Rect& clip) {
    if (clips_.empty()) {
        clips_.push_back(clip);
        return;
    }
    // Nested clips intersect.
    const Rect& o = clips_.back();
    float x0 = std::max(o.x, clip.x), y0 = std::max(o.y, clip.y);
    float x1 = std::min(o.xMax(), clip.xMax()), y1 = std::min(o.yMax(), clip.yMax());
    clips_.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(1e-3f, y1 - y0)});
}

void DrawList2D::PopClip() {
    // A pop without a matching push is ignored.
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace ff
