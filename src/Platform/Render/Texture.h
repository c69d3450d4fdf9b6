#pragma once
// An RGBA8 image in memory that renderers upload when its version changes (UI images, video
// frames, the font atlas). Rows run bottom to top, as the GPU reads them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Math.h"

namespace ff {

class Texture {
  public:
    Texture(int width, int height, Color fill = Color::Clear());

    int width() const { return width_; }
    int height() const { return height_; }
    // width * height * 4 bytes, row 0 at the bottom.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& MutablePixels() {
        ++version_;
        return pixels_;
    }
    Color GetPixel(int x, int y) const;        // out of range reads clear
    void SetPixel(int x, int y, Color color);  // out of range is ignored
    void Fill(Color color);
    uint64_t version() const { return version_; }

    // Smooth sampling when drawn scaled (false = nearest, for pixel art and tests).
    bool filter() const { return filter_; }
    void SetFilter(bool smooth) { filter_ = smooth; }

  private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    bool filter_ = true;
};

}  // namespace ff
