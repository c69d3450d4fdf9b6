// The WAV reader: the RIFF chunks walked with every length checked against the bytes there.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Audio/Audio.h"

namespace ff {

namespace {

constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

uint32_t ReadU32(const uint8_t* p) {
    // Built byte by byte, so neither the host's byte order nor the alignment of `p` matters. Bytes
    // 44 AC 00 00 give 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
int16_t ReadS16(const uint8_t* p) {
    return int16_t(ReadU16(p));
}

WavReadResult Fail(const std::string& fileName, const std::string& what) {
    // `ok` stays false from its default, so setting the message is enough to mark the failure.
    WavReadResult r;
    r.error = fileName + ": " + what;
    return r;
}

struct Format {
    bool found = false;
    uint16_t encoding = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
};

}  // namespace

WavReadResult ReadWav(std::span<const uint8_t> bytes, const std::string& fileName) {
    // The size is tested first, so that both compares stay within the bytes.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(fileName, "not a RIFF/WAVE file (the first 12 bytes are not RIFF....WAVE)");
    Format format;
    std::span<const uint8_t> data;
    bool foundData = false;
    size_t at = 12;
    // The walk only gathers the chunks; the format is judged after it, so fmt and data may come in
    // either order. Fewer than 8 bytes left over cannot hold a chunk header and are ignored.
    while (at + 8 <= bytes.size()) {
        const uint8_t* head = bytes.data() + at;
        const uint32_t length = ReadU32(head + 4);
        const size_t body = at + 8;
        // The loop condition ensures `body` is within the size, so the subtraction cannot wrap,
        // whereas adding `length` to `body` could where size_t has 32 bits.
        if (length > bytes.size() - body)
            return Fail(fileName, "chunk \"" + std::string(reinterpret_cast<const char*>(head), 4) +
                                      "\" says " + std::to_string(length) +
                                      " bytes, past the end of the file");
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // The fields read below end at byte 16; a longer fmt chunk is accepted and its extra
            // bytes are skipped.
            if (length < 16) return Fail(fileName, "the fmt chunk is shorter than 16 bytes");
            const uint8_t* f = bytes.data() + body;
            format = {true, ReadU16(f), ReadU16(f + 2), ReadU16(f + 14), ReadU32(f + 4)};
        } else if (std::memcmp(head, "data", 4) == 0 && !foundData) {
            // Only a view into `bytes`, and only the first data chunk counts.
            data = bytes.subspan(body, length);
            foundData = true;
        }
        // A chunk of 5 bytes moves `at` on by 8 + 5 + 1 = 14. If the last chunk lacks its pad
        // byte, `at` lands one past the size and the loop ends.
        at = body + length + (length & 1);  // chunks are padded to even lengths
    }
    if (!format.found) return Fail(fileName, "no fmt chunk");
    if (format.encoding != 1)
        return Fail(fileName, "encoding " + std::to_string(format.encoding) +
                                  " in the fmt chunk; only PCM (1) is read");
    if (format.bits != 16)
        return Fail(fileName, std::to_string(format.bits) +
                                  " bits per sample in the fmt chunk; only 16 is read");
    if (format.channels != 1 && format.channels != 2)
        return Fail(fileName, std::to_string(format.channels) +
                                  " channels in the fmt chunk; mono or stereo is read");
    if (format.rate < uint32_t(kLowestRate) || format.rate > uint32_t(kHighestRate))
        return Fail(fileName, "sample rate " + std::to_string(format.rate) +
                                  " in the fmt chunk is outside 8000 to 192000");
    if (!foundData) return Fail(fileName, "no data chunk");

    WavReadResult r;
    r.ok = true;
    r.clip.name = std::filesystem::path(fileName).stem().string();
    r.clip.sampleRate = int(format.rate);
    const size_t frameBytes = size_t(format.channels) * 2;
    // Ten bytes of stereo make 2 frames of 4 bytes, and the last 2 bytes are dropped.
    const size_t frames = data.size() / frameBytes;  // a torn last frame is left out
    r.clip.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = data.data() + i * frameBytes;
        // The stereo sum is made in int, as it may not fit 16 bits: 30000 and 20000 add to 50000
        // and average to 25000. An odd sum is rounded toward zero.
        r.clip.samples[i] =
            format.channels == 1 ? ReadS16(p) : int16_t((int(ReadS16(p)) + ReadS16(p + 2)) / 2);
    }
    return r;
}

WavReadResult ReadWavFile(const std::string& path) {
    // Binary mode keeps the bytes as they are; text mode may translate line endings on some
    // platforms.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot be opened");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The clip holds its own copy of the samples, so `bytes` may go when this returns.
    return ReadWav(bytes, path);
}

}  // namespace ff
