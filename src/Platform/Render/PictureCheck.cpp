/*
 * Recognises PNG and JPEG by their first bytes and tests a PNG's structure without decoding it.
 * CheckBeforeDecoding accepts a JPEG on its signature alone and hands a PNG to CheckPng. That
 * walks the chunks up to IEND, derives from the header how many bytes the pixel data may inflate
 * to, then inflates the IDAT bodies as one stream and counts what comes out.
 */
#include "Platform/Render/PictureCheck.h"

#include <zlib.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace ff::picture {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Returns samples per pixel; 0 marks a color type that CheckPng refuses.
int ChannelsOf(uint8_t colorType) {
    switch (colorType) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 3:
            return 1;  // palette
        case 4:
            return 2;  // grey and alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

// Bytes of filtered scanlines that an image of this header decompresses to: a filter byte and
// the packed samples per row, for each of the seven passes when interlaced.
uint64_t PixelDataBytes(uint64_t width, uint64_t height, int bitsPerPixel, bool interlaced) {
    auto rows = [&](uint64_t w, uint64_t h) {
        // The + 7 rounds a partly used byte up: 10 pixels of 1 bit take 1 + 17 / 8 = 3 bytes. An
        // empty pass has no rows and so no filter bytes either.
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    struct Pass {
        uint64_t x0, y0, dx, dy;
    };
    static constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const Pass& p : kPasses) {
        // Counts the columns x0, x0 + dx and so on below width: for width 10 the second pass has
        // (10 - 4 + 7) / 8 = 1. The comparison comes first because the unsigned subtraction would
        // wrap for smaller images.
        const uint64_t w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
        const uint64_t h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
        total += rows(w, h);
    }
    return total;
}

struct Inflater {
    z_stream stream{};
    // Members initialise in order, so stream is zeroed before inflateInit reads its allocator
    // fields. The destructor then frees zlib's state on every return path of CheckPng.
    bool ready = inflateInit(&stream) == Z_OK;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

std::string CheckPng(const uint8_t* data, size_t size) {
    // Skips the signature. The caller has already matched it with IsPng, so size is at least 8 and
    // size - at cannot wrap.
    size_t at = 8;
    uint64_t expected = 0;
    bool header = false;
    std::vector<std::pair<const uint8_t*, size_t>> pixelData;
    while (true) {
        // Twelve bytes are the least a chunk takes: length, type and checksum of 4 bytes each,
        // around an empty body.
        if (size - at < 12) return "a PNG cut short before its end";
        const uint32_t length = BigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        // Compared with what remains instead of adding to length, so a huge length cannot
        // overflow. It also keeps at <= size after the step to the next chunk.
        if (length > size - at - 12) return "a PNG cut short inside a chunk";
        const uint8_t* body = data + at + 8;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (!header) {
            if (name != "IHDR" || length != 13) return "a PNG without its header first";
            const int channels = ChannelsOf(body[9]);
            const int depth = body[8];
            if (channels == 0 ||
                (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
                return "a PNG of an unknown pixel format";
            expected = PixelDataBytes(BigEndian32(body), BigEndian32(body + 4), channels * depth,
                                      body[12] == 1);
            if (expected == 0) return "a PNG of no pixels";
            header = true;
        } else if (name == "IDAT") {
            // Only pointers into data are kept. The compressed stream may be split between chunks
            // at any byte, so the bodies are inflated in order later.
            pixelData.emplace_back(body, length);
        } else if (name == "IEND") {
            break;
        }
        at += 12 + size_t{length};
    }

    Inflater inflater;
    if (!inflater.ready) return "a PNG that cannot be checked (no memory)";
    std::array<uint8_t, 1 << 15> scratch;
    uint64_t produced = 0;
    int rc = Z_OK;
    for (const auto& [bytes, length] : pixelData) {
        // The cast is needed because zlib's next_in is not const by default; inflate only reads
        // from it.
        inflater.stream.next_in = const_cast<Bytef*>(bytes);
        inflater.stream.avail_in = static_cast<uInt>(length);
        while (inflater.stream.avail_in > 0 && rc == Z_OK) {
            inflater.stream.next_out = scratch.data();
            inflater.stream.avail_out = static_cast<uInt>(scratch.size());
            rc = inflate(&inflater.stream, Z_NO_FLUSH);
            produced += scratch.size() - inflater.stream.avail_out;
            // Stops after at most one scratch buffer of excess, so a small file that inflates
            // enormously costs little time and no extra memory.
            if (produced > expected) return "a PNG with more pixel data than its size holds";
            if (rc == Z_BUF_ERROR) {  // no progress possible until more input comes
                rc = Z_OK;
                break;
            }
        }
        if (rc != Z_OK) break;
    }
    // What is still buffered inside zlib comes out without more input.
    while (rc == Z_OK) {
        inflater.stream.next_out = scratch.data();
        inflater.stream.avail_out = static_cast<uInt>(scratch.size());
        rc = inflate(&inflater.stream, Z_NO_FLUSH);
        const size_t out = scratch.size() - inflater.stream.avail_out;
        produced += out;
        if (produced > expected) return "a PNG with more pixel data than its size holds";
        // No output and no end of stream means that zlib waits for input that does not exist.
        if (out == 0 && rc != Z_STREAM_END) break;
    }
    // zlib reports the end only after the stream's own checksum has matched.
    if (rc == Z_STREAM_END) return "";
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) return "a PNG with damaged pixel data";
    // A PNG without any IDAT chunk ends here too, as its stream never finishes.
    return "a PNG whose pixel data is cut short";
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first, so the loop never reads past a short buffer.
    if (size < sizeof kSignature) return false;
    for (size_t i = 0; i < sizeof kSignature; ++i)
        if (data[i] != kSignature[i]) return false;
    return true;
}

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::string CheckBeforeDecoding(const uint8_t* data, size_t size) {
    if (IsJpeg(data, size)) return "";
    if (!IsPng(data, size)) return "neither a PNG nor a JPEG image";
    return CheckPng(data, size);
}

}  // namespace ff::picture
