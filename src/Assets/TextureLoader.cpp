/*
 * Turns PNG or JPEG bytes into a four-channel texture. Loading from a path reads the whole file,
 * then takes the same route as bytes already in memory: format, byte count, dimensions and a last
 * picture check, and only then the decode. A refusal returns a null texture with a message naming
 * the source; success returns an empty message.
 */
#include "Assets/TextureLoader.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "Platform/Render/PictureCheck.h"

namespace Orvane::Assets {

namespace {

// Widening each byte before its shift keeps a top byte of 0x80 or more out of the sign bit of an
// int. Bytes 0, 0, 1, 0 give 256.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

TextureLoadResult TextureLoader::LoadFile(const std::string& path, TextureLimits limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open " + path};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return LoadMemory(bytes.data(), bytes.size(), path, limits);
}

TextureLoadResult TextureLoader::LoadMemory(const uint8_t* data, size_t size,
                                            const std::string& source, TextureLimits limits) {
    if (!ff::picture::IsPng(data, size) && !ff::picture::IsJpeg(data, size))
        return {nullptr, source + " is neither a PNG nor a JPEG image"};
    // stb takes the length as an int, so the casts below rely on this bound.
    if (size > static_cast<size_t>(INT32_MAX)) return {nullptr, source + " is too large"};
    int width = 0, height = 0, channels = 0;
    // The header alone: an image too large to hold is refused before any pixel is decoded.
    if (ff::picture::IsPng(data, size) && size >= 24) {
        // Clamping before the cast keeps a huge width from turning negative: 0xFFFFFFFF becomes
        // 2147483647.
        width = static_cast<int>(std::min<uint32_t>(BigEndian32(data + 16), INT32_MAX));
        height = static_cast<int>(std::min<uint32_t>(BigEndian32(data + 20), INT32_MAX));
    } else if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
        return {nullptr, source + " cannot be decoded: " + stbi_failure_reason()};
    }
    // The product is 64-bit because 65536 x 65536 would overflow an int.
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide ||
        static_cast<int64_t>(width) * height > limits.maxPixels) {
        return {nullptr, source + " is " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels; images up to " + std::to_string(limits.maxSide) +
                             " pixels a side and " + std::to_string(limits.maxPixels) +
                             " pixels in all are loaded"};
    }
    if (std::string problem = ff::picture::CheckBeforeDecoding(data, size); !problem.empty())
        return {nullptr, source + " is " + problem};
    // The setting is per thread and stays on after this call.
    stbi_set_flip_vertically_on_load_thread(1);  // textures keep row 0 at the bottom
    // The final 4 forces RGBA output, while `channels` receives the file's own count.
    uint8_t* pixels =
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) return {nullptr, source + " cannot be decoded: " + stbi_failure_reason()};
    auto texture = std::make_shared<ff::Texture>(width, height);
    std::copy(pixels, pixels + static_cast<size_t>(width) * height * 4,
              texture->MutablePixels().begin());
    stbi_image_free(pixels);
    return {texture, {}};
}

}  // namespace Orvane::Assets
