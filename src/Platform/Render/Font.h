#pragma once
// A TrueType font baked into a glyph atlas (Latin-1, Latin Extended-A, Cyrillic and
// typographic punctuation), for screen and scene text. Any other letter the font file has is
// added to the atlas at its first use, in free space so that glyphs already placed keep their
// place; a letter the file lacks draws as '?'. Main thread only.
//
// Loading and measuring need no GPU, so headless layouts match the window's. The default font
// is DejaVu Sans from `DefaultFontPath()`; `SetDefaultFontPath` changes it (before first use).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Render/Texture.h"

namespace ff {

// One glyph placed by `Font::Layout`: a quad in text pixels (origin at the left of the first
// line's baseline, y up) and its rectangle in the atlas (0..1, v up).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class Font {
  public:
    static const std::string& DefaultFontPath();
    static void SetDefaultFontPath(std::string path);
    // Loaded once; on failure (logged) a font that measures and draws nothing.
    static std::shared_ptr<Font> Default();
    // Null (logged with the path) when the file is missing or not a TrueType font.
    static std::shared_ptr<Font> Load(const std::string& path);

    bool IsValid() const { return valid_; }

    // Metrics at `pixelSize` (the line height in pixels asked for).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;
    // Width of one line (up to the first newline) in pixels.
    float MeasureWidth(std::string_view utf8, float pixelSize) const;

    // Whether the codepoint draws as its own glyph (the atlas has it, or the font file has it
    // and it is added now); others draw as '?'.
    bool HasGlyph(uint32_t codepoint) const;
    ~Font();
    Font();

    // Lines split at '\n' and, when `wrapWidth` > 0, at spaces to fit that width.
    std::vector<std::string> WrapLines(std::string_view utf8, float pixelSize,
                                       float wrapWidth) const;
    // The same into `lines`, reusing its strings: no allocation when the lines are as long
    // as last time (a label drawn every frame).
    void WrapLines(std::string_view utf8, float pixelSize, float wrapWidth,
                   std::vector<std::string>& lines) const;

    // Appends the quads of one line starting at (x, y) on its baseline.
    void LayoutLine(std::string_view utf8, float pixelSize, float x, float y,
                    std::vector<GlyphQuad>& out) const;

    // White glyphs with coverage in alpha, for tinting.
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }

  private:
    struct Glyph {
        float advance = 0;                     // at bake size
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, y up, bake size
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Packer;  // the font file and the atlas packing kept for glyphs added later
    bool Bake(const std::vector<uint8_t>& ttf);
    const Glyph* Find(uint32_t codepoint) const;
    const Glyph* AddGlyph(uint32_t codepoint) const;

    bool valid_ = false;
    float bakeSize_ = 48.0f;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // at bake size
    std::vector<Glyph> glyphs_;                     // the baked ranges, in order
    std::shared_ptr<Texture> atlas_;
    std::unique_ptr<Packer> packer_;
    mutable std::map<uint32_t, Glyph> added_;   // code points outside the baked ranges
    mutable std::map<uint32_t, bool> missing_;  // asked for and not in the file
};

// Decodes UTF-8; bad bytes read as '?'. Advances `i`.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace ff
