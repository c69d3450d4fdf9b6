#pragma once
// A clip a VideoPlayer can play: a frame count, a frame rate and a function that paints
// frame N into a texture of any size. The desktop has no video decoder, so clips are
// procedural.

#include <cstdint>
#include <functional>

namespace ff {

class Texture;

struct VideoClip {
    int width = 256;  // natural size in pixels (the target texture's size wins)
    int height = 256;
    int frameCount = 60;      // 1 or more
    float frameRate = 30.0f;  // frames per second, above 0
    // Paints frame `frame` (0 .. frameCount - 1) over the whole texture.
    std::function<void(int frame, Texture& target)> paint;

    float duration() const { return frameRate > 0 ? frameCount / frameRate : 0.0f; }
    bool IsValid() const {
        return width > 0 && height > 0 && frameCount > 0 && frameRate > 0 && paint;
    }

    // Moving colour bars with a progress stripe; `seed` picks the palette, so two creatives
    // look different on screen.
    static VideoClip Procedural(int width, int height, int frameCount, float frameRate,
                                uint32_t seed = 0);
};

}  // namespace ff
