#include "Platform/Render/PictureCheck.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace ff::picture {
namespace {

void Append32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// A chunk as the decoder reads it; checksums are not read, so they stay zero.
void AppendChunk(std::string& png, const char* type, const std::string& body) {
    Append32(png, static_cast<uint32_t>(body.size()));
    png += type;
    png += body;
    Append32(png, 0);
}

std::string Deflate(const std::string& raw) {
    uLongf length = compressBound(raw.size());
    std::string out(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(raw.data()), raw.size()),
              Z_OK);
    out.resize(length);
    return out;
}

// An 8-bit RGBA PNG of the given size whose pixel data is `pixelData`, compressed.
std::string Png(uint32_t width, uint32_t height, bool interlaced, const std::string& pixelData) {
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    Append32(header, width);
    Append32(header, height);
    header += std::string("\x08\x06\x00\x00", 4) + static_cast<char>(interlaced ? 1 : 0);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", pixelData);
    AppendChunk(png, "IEND", "");
    return png;
}

std::string Check(const std::string& bytes) {
    return CheckBeforeDecoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Filtered scanlines (filter byte 0) of an image: a filter byte and four bytes a pixel per row.
std::string Rows(int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y) rows += '\0' + std::string(4 * width, '\x40');
    return rows;
}

TEST(PictureCheckTest, WholePngsPassAndTheDecoderReadsThem) {
    // The seven passes of a 5 x 3 interlaced image, as width x height: 1x1, 1x1, none (the
    // third starts at row 4), 1x1, 3x1, 2x2, 5x1. A wrong sum refuses a good file.
    const std::string interlaced =
        Rows(1, 1) + Rows(1, 1) + Rows(1, 1) + Rows(3, 1) + Rows(2, 2) + Rows(5, 1);
    for (const auto& [name, png] :
         {std::pair{"plain", Png(5, 3, false, Deflate(Rows(5, 3)))},
          std::pair{"interlaced", Png(5, 3, true, Deflate(interlaced))}}) {
        EXPECT_EQ(Check(png), "") << name;
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &channels, 4);
        EXPECT_NE(pixels, nullptr) << name << ": " << stbi_failure_reason();
        stbi_image_free(pixels);
    }
    EXPECT_EQ(Check("\xff\xd8\xff\xe0 a JPEG is left to the decoder"), "");
}

TEST(PictureCheckTest, RefusesWhatTheDecoderShouldNeverSee) {
    const std::string whole = Deflate(Rows(5, 3));
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"a PNM", "P6\n2 2\n4965\n0123456789abcdef", "neither a PNG nor a JPEG"},
        {"nothing", "", "neither a PNG nor a JPEG"},
        // Without the rest of the stream the decoder would go on with memory it never wrote.
        {"pixel data cut short", Png(5, 3, false, whole.substr(0, whole.size() / 2)), "cut short"},
        {"no pixel data", Png(5, 3, false, ""), "cut short"},
        {"more pixel data than the size", Png(5, 3, false, Deflate(Rows(5, 4))), "more pixel data"},
        {"damaged pixel data", Png(5, 3, false, std::string(40, '\x33')), "damaged"},
        {"no pixels", Png(0, 3, false, whole), "no pixels"},
        {"a chunk longer than the file", Png(5, 3, false, whole).substr(0, 40), "cut short"},
    };
    for (const auto& c : cases) {
        const std::string why = Check(c.bytes);
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": '" << why << "'";
    }
}

}  // namespace
}  // namespace ff::picture
