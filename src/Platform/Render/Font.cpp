/*
 * Turns a TrueType file into a glyph atlas and uses it to measure, wrap and lay out UTF-8 text.
 * Load reads the bytes; Bake checks them, packs the kRanges glyphs and copies their coverage into
 * the texture. Measuring and layout decode text with NextCodepoint and look glyphs up through
 * Find, which adds unbaked ones on demand, so even a const measuring call can change the atlas.
 * Metrics are kept at bakeSize_ and scaled on use. The packer lives as long as the font because
 * later glyphs need its file bytes and free space.
 */
#include "Platform/Render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Platform/Engine/Debug.h"

namespace ff {

namespace {
// The baked letters: Latin-1, Latin Extended-A (Polish, Turkish, Czech, ...), Cyrillic, and
// the typographic dashes, quotes and ellipsis. Anything else draws as '?'.
struct CodepointRange {
    uint32_t first, last;
};
// The order sets each glyph's index: GlyphCount, GlyphIndex and Bake walk this table alike. '?'
// must stay in it, as Find falls back on its index unchecked.
constexpr CodepointRange kRanges[] = {
    {32, 255}, {0x100, 0x17F}, {0x400, 0x45F}, {0x2010, 0x2026}, {0x20AC, 0x20AC}};
constexpr int kAtlasSize = 1024;

int GlyphCount() {
    int count = 0;
    for (const CodepointRange& r : kRanges) count += static_cast<int>(r.last - r.first + 1);
    return count;
}

// Index of the codepoint's glyph, or -1 when it is not baked.
int GlyphIndex(uint32_t cp) {
    // Counts the glyphs of the ranges passed so far. U+0410 skips 224 + 128 and adds 16, giving
    // 368.
    int base = 0;
    for (const CodepointRange& r : kRanges) {
        if (cp >= r.first && cp <= r.last) return base + static_cast<int>(cp - r.first);
        base += static_cast<int>(r.last - r.first + 1);
    }
    return -1;
}

// Big-endian, as TrueType stores numbers. The caller makes sure that at + 3 is inside the data.
uint32_t ReadU32(const std::vector<uint8_t>& d, size_t at) {
    return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
           d[at + 3];
}

// stb_truetype trusts the file it is given; check the table directory first so that a
// truncated or foreign file is refused instead of read out of bounds.
bool LooksLikeTrueType(const std::vector<uint8_t>& d) {
    if (d.size() < 12) return false;
    uint32_t tag = ReadU32(d, 0);
    if (tag != 0x00010000u && tag != 0x74727565u /* true */) return false;
    // The directory is 12 bytes plus 16 per table; its full extent is checked before the loop
    // reads a record.
    size_t tables = (size_t{d[4]} << 8) | d[5];
    if (tables == 0 || 12 + tables * 16 > d.size()) return false;
    int required = 0;
    for (size_t i = 0; i < tables; ++i) {
        size_t record = 12 + i * 16;
        // Held in 64 bits, so the sum of two 32-bit values cannot wrap past the size check.
        uint64_t offset = ReadU32(d, record + 8), length = ReadU32(d, record + 12);
        if (offset + length > d.size()) return false;
        for (const char* name : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
            if (std::equal(name, name + 4, d.begin() + static_cast<std::ptrdiff_t>(record)))
                ++required;
    }
    return required == 7;
}

std::string& DefaultPath() {
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}
}  // namespace

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). Each path moves i on by at least one byte, so the callers' loops end.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return '?';
    }
    // The lead byte carries 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes. For D0 90 it yields
    // 0x10; shifted by 6 that is 0x400, and the second byte adds 0x10, giving U+0410.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            // Stops at the offending byte, not after it, so that it is decoded afresh as a
            // possible start.
            i += k;
            return '?';
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return cp;
}

const std::string& Font::DefaultFontPath() {
    return DefaultPath();
}

void Font::SetDefaultFontPath(std::string path) {
    DefaultPath() = std::move(path);
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static std::once_flag once;
    std::call_once(once, [] {
        font = Load(DefaultPath());
        if (!font) font = std::make_shared<Font>();  // measures and draws nothing
    });
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Font: cannot open '" + path +
                        "'; install fonts-dejavu-core or set another font path");
        return nullptr;
    }
    std::vector<uint8_t> ttf((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    auto font = std::make_shared<Font>();
    if (!font->Bake(ttf)) {
        Debug::LogError("Font: '" + path + "' is not a TrueType font that can be read");
        return nullptr;
    }
    return font;
}

// info points into ttf and pack into coverage, so neither vector may be resized or replaced once
// Bake has set them up. `open` is set only after stbtt_PackBegin succeeds, so the destructor ends
// just a packing that was begun.
struct Font::Packer {
    std::vector<uint8_t> ttf;
    stbtt_fontinfo info{};
    std::vector<uint8_t> coverage;  // the atlas' alpha, rows top to bottom as stb writes them
    stbtt_pack_context pack{};
    bool open = false;
    ~Packer() {
        if (open) stbtt_PackEnd(&pack);
    }
};

// Defined here, where Packer is complete, because the unique_ptr must be able to delete it.
Font::Font() = default;
Font::~Font() = default;

bool Font::Bake(const std::vector<uint8_t>& ttf) {
    stbtt_fontinfo info;
    if (!LooksLikeTrueType(ttf) || !stbtt_InitFont(&info, ttf.data(), 0)) return false;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    lineGap_ = lineGap * scale;

    const int count = GlyphCount();
    // Sized up front: each range keeps a pointer into this array, which a reallocation would
    // break.
    std::vector<stbtt_packedchar> packed(count);
    std::vector<stbtt_pack_range> ranges;
    int offset = 0;
    for (const CodepointRange& r : kRanges) {
        stbtt_pack_range range{};
        range.font_size = bakeSize_;
        range.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        range.num_chars = static_cast<int>(r.last - r.first + 1);
        range.chardata_for_range = packed.data() + offset;
        offset += range.num_chars;
        ranges.push_back(range);
    }
    auto packer = std::make_unique<Packer>();
    // The first stbtt_InitFont ran on the caller's bytes, which need not outlive this call; the
    // packer gets its own copy.
    packer->ttf = ttf;
    if (!stbtt_InitFont(&packer->info, packer->ttf.data(), 0)) return false;
    packer->coverage.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    std::vector<uint8_t>& coverage = packer->coverage;
    // The packing stays open: glyphs asked for later go into the space left.
    if (!stbtt_PackBegin(&packer->pack, coverage.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr))
        return false;
    packer->open = true;
    int ok = stbtt_PackFontRanges(&packer->pack, packer->ttf.data(), 0, ranges.data(),
                                  static_cast<int>(ranges.size()));
    if (!ok) return false;

    // Atlas rows run bottom to top, like every texture here.
    atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Color{1, 1, 1, 0});
    // Row 0 of coverage lands in texture row 1023. Only the alpha byte is written; the colour
    // stays white.
    auto& px = atlas_->MutablePixels();
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x)
            px[(static_cast<size_t>(kAtlasSize - 1 - y) * kAtlasSize + x) * 4 + 3] =
                coverage[static_cast<size_t>(y) * kAtlasSize + x];

    glyphs_.resize(count);
    const float inv = 1.0f / kAtlasSize;
    for (int i = 0; i < count; ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph& g = glyphs_[i];
        g.advance = p.xadvance;
        g.x0 = p.xoff;
        g.x1 = p.xoff2;
        g.y0 = -p.yoff2;  // stb measures y downwards
        g.y1 = -p.yoff;
        g.u0 = p.x0 * inv;
        g.u1 = p.x1 * inv;
        // stb's y1 is the lower edge in a top-down atlas, so it becomes v0. Rows 100 to 148 give
        // v1 = 1 - 100/1024 = 0.902 and v0 = 1 - 148/1024 = 0.855.
        g.v0 = 1.0f - p.y1 * inv;
        g.v1 = 1.0f - p.y0 * inv;
    }
    // Set last: valid_ lets Find index glyphs_, so a bake that fails earlier must leave it false.
    packer_ = std::move(packer);
    valid_ = true;
    return true;
}

const Font::Glyph* Font::AddGlyph(uint32_t cp) const {
    // Map nodes stay put, so pointers returned earlier remain good when more glyphs are added.
    if (auto it = added_.find(cp); it != added_.end()) return &it->second;
    // Glyph index 0 means the file has no such letter; the range test comes first because the code
    // point is cast to int. Failures are remembered, so neither the lookup nor the atlas-full
    // warning repeats for a code point.
    if (!packer_ || missing_.count(cp) || cp > 0x10FFFF ||
        stbtt_FindGlyphIndex(&packer_->info, static_cast<int>(cp)) == 0) {
        missing_[cp] = true;
        return nullptr;
    }
    stbtt_packedchar p{};
    stbtt_pack_range range{};
    range.font_size = bakeSize_;
    range.first_unicode_codepoint_in_range = static_cast<int>(cp);
    range.num_chars = 1;
    range.chardata_for_range = &p;
    if (!stbtt_PackFontRanges(&packer_->pack, packer_->ttf.data(), 0, &range, 1)) {
        Debug::LogWarning("Font: the glyph atlas is full; U+" + std::to_string(cp) +
                          " draws as '?'");
        missing_[cp] = true;
        return nullptr;
    }
    // Copy only the new glyph's rectangle (with its padding) into the texture.
    auto& px = atlas_->MutablePixels();
    for (int y = std::max(0, p.y0 - 1); y < std::min(kAtlasSize, p.y1 + 1); ++y)
        for (int x = std::max(0, p.x0 - 1); x < std::min(kAtlasSize, p.x1 + 1); ++x)
            px[(static_cast<size_t>(kAtlasSize - 1 - y) * kAtlasSize + x) * 4 + 3] =
                packer_->coverage[static_cast<size_t>(y) * kAtlasSize + x];
    const float inv = 1.0f / kAtlasSize;
    Glyph g;
    g.advance = p.xadvance;
    g.x0 = p.xoff;
    g.x1 = p.xoff2;
    g.y0 = -p.yoff2;
    g.y1 = -p.yoff;
    g.u0 = p.x0 * inv;
    g.u1 = p.x1 * inv;
    g.v0 = 1.0f - p.y1 * inv;
    g.v1 = 1.0f - p.y0 * inv;
    return &added_.emplace(cp, g).first->second;
}

const Font::Glyph* Font::Find(uint32_t cp) const {
    if (!valid_) return nullptr;
    int index = GlyphIndex(cp);
    if (index >= 0) return &glyphs_[index];
    if (const Glyph* added = AddGlyph(cp)) return added;
    return &glyphs_[GlyphIndex('?')];
}

bool Font::HasGlyph(uint32_t cp) const {
    return valid_ && (GlyphIndex(cp) >= 0 || AddGlyph(cp) != nullptr);
}

float Font::Ascent(float pixelSize) const {
    return ascent_ * pixelSize / bakeSize_;
}
float Font::Descent(float pixelSize) const {
    return descent_ * pixelSize / bakeSize_;
}
float Font::LineHeight(float pixelSize) const {
    if (!valid_) return pixelSize;
    return (ascent_ - descent_ + lineGap_) * pixelSize / bakeSize_;
}

float Font::MeasureWidth(std::string_view text, float pixelSize) const {
    float width = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') break;
        // Sums advances without kerning, just as LayoutLine moves the pen, so measuring and layout
        // agree. An advance of 24 at bake size 48 is 8 pixels at size 16.
        if (const Glyph* g = Find(cp)) width += g->advance;
    }
    return width * pixelSize / bakeSize_;
}

std::vector<std::string> Font::WrapLines(std::string_view text, float pixelSize,
                                         float wrapWidth) const {
    std::vector<std::string> lines;
    WrapLines(text, pixelSize, wrapWidth, lines);
    return lines;
}

void Font::WrapLines(std::string_view text, float pixelSize, float wrapWidth,
                     std::vector<std::string>& lines) const {
    size_t count = 0;
    // Overwrites the strings already in `lines`, so `text` must not view into them; the resize at
    // the end drops leftovers.
    auto emit = [&](std::string_view line) {
        if (count < lines.size())
            lines[count].assign(line);
        else
            lines.emplace_back(line);
        ++count;
    };
    size_t start = 0;
    // The <= lets an empty text give one empty line, and a trailing newline a last empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (wrapWidth <= 0 || MeasureWidth(para, pixelSize) <= wrapWidth) {
            emit(para);
        } else {
            // Greedy: take words while they fit; a single word wider than the line stays whole.
            std::string line;
            size_t pos = 0;
            while (pos < para.size()) {
                size_t space = para.find(' ', pos);
                std::string_view word =
                    para.substr(pos, space == para.npos ? para.npos : space - pos);
                // With words 20 wide, spaces 5 and a wrap width of 50, "aa bb" (45) fits and "aa
                // bb cc" (70) does not: "aa bb" goes out and "cc" starts the next line.
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                if (!line.empty() && MeasureWidth(candidate, pixelSize) > wrapWidth) {
                    emit(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                if (space == para.npos) break;
                pos = space + 1;
            }
            emit(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    lines.resize(count);
}

void Font::LayoutLine(std::string_view text, float pixelSize, float x, float y,
                      std::vector<GlyphQuad>& out) const {
    float s = pixelSize / bakeSize_;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') break;
        const Glyph* g = Find(cp);
        if (!g) continue;
        // Glyphs without a width, such as the space, add no quad but still move the pen.
        if (g->x1 > g->x0)
            out.push_back({x + g->x0 * s, y + g->y0 * s, x + g->x1 * s, y + g->y1 * s, g->u0, g->v0,
                           g->u1, g->v1});
        x += g->advance * s;
    }
}

}  // namespace ff
