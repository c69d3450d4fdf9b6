/*
 * Builds clips whose frames are computed from the frame number instead of decoded. The returned
 * clip carries a paint function that fills a texture of whatever size it is given, with its own
 * copies of the hue and frame count.
 */
#include "Platform/Video/VideoClip.h"

#include <algorithm>
#include <cmath>

#include "Platform/Render/Texture.h"

namespace ff {

namespace {

// Adding 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

VideoClip VideoClip::Procedural(int width, int height, int frameCount, float frameRate,
                                uint32_t seed) {
    VideoClip clip;
    clip.width = width;
    clip.height = height;
    clip.frameCount = frameCount;
    clip.frameRate = frameRate;
    float hue = static_cast<float>(seed % 360) / 360.0f;
    clip.paint = [hue, frameCount](int frame, Texture& target) {
        int w = target.width(), h = target.height();
        if (w <= 0 || h <= 0) return;
        std::vector<uint8_t>& px = target.MutablePixels();
        // Runs from 0 at the first frame to 1 at the last; a single-frame clip takes 1, avoiding a
        // division by zero.
        float progress = frameCount > 1 ? static_cast<float>(frame) / (frameCount - 1) : 1.0f;
        int stripe = std::max(1, h / 16);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                if (y < stripe) {  // progress stripe along the bottom
                    // At progress 0.5 and width 101, columns 0 to 50 are lit.
                    bool done = x <= progress * (w - 1);
                    p[0] = p[1] = p[2] = done ? 255 : 40;
                } else {
                    // Bars that slide one bar width over the clip's length.
                    float u = static_cast<float>(x) / w + progress;
                    // Snaps u down to sixths: 0.4 becomes 2/6. Values past 1 simply wrap, because
                    // the cosine repeats.
                    float band = std::floor(u * 6.0f) / 6.0f;
                    float a = 2 * 3.14159265f * (hue + band);
                    p[0] = Byte(0.5f + 0.5f * std::cos(a));
                    p[1] = Byte(0.5f + 0.5f * std::cos(a - 2.0944f));
                    p[2] = Byte(0.5f + 0.5f * std::cos(a + 2.0944f));
                }
                p[3] = 255;
            }
        }
    };
    return clip;
}

}  // namespace ff
