#pragma once
// Screen-space drawing for overlays (the UI, border flashes): coloured and textured quads in
// window pixels, bottom-left origin, drawn after the scene in the order they were added.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Render/Font.h"
#include "Platform/Render/Texture.h"

namespace ff {

// Pixels, bottom-left origin.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x <= xMax() && p.y <= yMax();
    }
};

struct Vertex2D {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

class DrawList2D {
  public:
    // Consecutive quads that share a texture (null = plain colour) and clip.
    struct Command {
        std::shared_ptr<Texture> texture;
        Rect clip;  // scissor; width 0 = none
        uint32_t firstIndex;
        uint32_t indexCount;
    };

    void Clear();
    void AddRect(const Rect& rect, Color color);
    void AddImage(const Rect& rect, const std::shared_ptr<Texture>& texture, Color tint,
                  Rect uv = {0, 0, 1, 1});
    // Text with its first baseline at `origin` (pixels); `pixelSize` is the line height.
    void AddText(const Font& font, std::string_view utf8, Vector2 origin, float pixelSize,
                 Color color);
    void AddRectOutline(const Rect& rect, float thickness, Color color);

    void PushClip(const Rect& clip);
    void PopClip();

    const std::vector<Vertex2D>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }

  private:
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 Color color, const std::shared_ptr<Texture>& texture);
    Rect CurrentClip() const { return clips_.empty() ? Rect{} : clips_.back(); }

    std::vector<Vertex2D> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    std::vector<Rect> clips_;
};

}  // namespace ff
