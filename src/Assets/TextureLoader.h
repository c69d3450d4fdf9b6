#pragma once
// The one way images from files or downloads become textures: PNG or JPEG, checked for size
// before they are decoded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Render/Texture.h"

namespace Orvane::Assets {

struct TextureLimits {
    int maxSide = 8192;               // pixels, for each of width and height
    int64_t maxPixels = 4096 * 4096;  // width * height
};

struct TextureLoadResult {
    std::shared_ptr<ff::Texture> texture;  // null on failure
    std::string error;                     // names the source and what is wrong
};

class TextureLoader {
  public:
    static TextureLoadResult LoadFile(const std::string& path, TextureLimits limits = {});
    // `source` names the bytes in errors (a path or an address).
    static TextureLoadResult LoadMemory(const uint8_t* data, size_t size, const std::string& source,
                                        TextureLimits limits = {});
};

}  // namespace Orvane::Assets
