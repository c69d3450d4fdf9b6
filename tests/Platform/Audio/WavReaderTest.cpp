/*
 * Builds small WAV files in memory, hands them to ReadWav, and checks either the decoded clip or
 * the error text. A WavDef describes one file and Wav turns it into bytes, using the Put helpers
 * for the little-endian fields and the chunk framing. Each refused case differs from a readable
 * file in one respect, so the expected message can be tied to that field. The last test goes
 * through ReadWavFile instead and reads the sound files in the content folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace ff {
namespace {

// Lowest byte first, as RIFF stores its numbers: 22050 is 0x5622 and becomes 22 56 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// The id must have at least four characters, since exactly four are copied. The size field counts
// the body without its padding.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // Chunks start at even offsets. A three-byte body is written with size 3 but takes four bytes,
    // so a reader that skips only the stated size lands one byte short of the next chunk.
    if (body.size() & 1) out.push_back(0);
}

// The defaults describe a readable mono file, so a test names just the fields it changes.
// Designated initializers must follow the order of declaration here.
struct WavDef {
    uint16_t encoding = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    std::vector<int16_t> samples = {100, -200, 300, -400};
    bool withFmt = true, withData = true;
    std::vector<uint8_t> before = {};  // a chunk of another kind ahead of the data
};

std::vector<uint8_t> Wav(const WavDef& d) {
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    if (d.withFmt) {
        std::vector<uint8_t> fmt;
        Put16(fmt, d.encoding);
        Put16(fmt, d.channels);
        Put32(fmt, d.rate);
        // Byte rate and frame size are worked out for two-byte samples whatever bits says, so the
        // 8-bit case changes a single field.
        Put32(fmt, d.rate * d.channels * 2);
        Put16(fmt, uint16_t(d.channels * 2));
        Put16(fmt, d.bits);
        PutChunk(body, "fmt ", fmt);
    }
    if (!d.before.empty()) PutChunk(body, "LIST", d.before);
    if (d.withData) {
        std::vector<uint8_t> data;
        for (int16_t s : d.samples) Put16(data, uint16_t(s));
        PutChunk(body, "data", data);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size covers the WAVE tag and the chunks, but not the eight bytes of this header.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(WavReaderTest, MonoAndStereoAreReadPastOtherChunks) {
    WavReadResult mono = ReadWav(Wav({.before = {1, 2, 3}}), "sounds/tap.wav");
    ASSERT_TRUE(mono.ok) << mono.error;
    EXPECT_EQ(mono.clip.name, "tap");
    EXPECT_EQ(mono.clip.sampleRate, 22050);
    EXPECT_EQ(mono.clip.samples, (std::vector<int16_t>{100, -200, 300, -400}));

    // Stereo frames (100, 300) and (-200, -400) are averaged; a torn last frame is left out.
    WavReadResult stereo =
        ReadWav(Wav({.channels = 2, .samples = {100, 300, -200, -400, 7}}), "s.wav");
    ASSERT_TRUE(stereo.ok) << stereo.error;
    EXPECT_EQ(stereo.clip.samples, (std::vector<int16_t>{200, -300}));
}

TEST(WavReaderTest, WhatIsNotReadIsRefusedWithTheFileAndTheField) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<uint8_t> truncated = Wav({});
    // The default file has 52 bytes; cut to 49, its data chunk still states 8 bytes while 5 are
    // left.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> notRiff = Wav({});
    std::memcpy(notRiff.data(), "RIFX", 4);
    const std::vector<Case> cases = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"big-endian RIFX", notRiff, "not a RIFF/WAVE file"},
        {"no fmt", Wav({.withFmt = false}), "no fmt chunk"},
        {"no data", Wav({.withData = false}), "no data chunk"},
        {"float samples", Wav({.encoding = 3}), "encoding 3"},
        {"8-bit samples", Wav({.bits = 8}), "8 bits per sample"},
        {"six channels", Wav({.channels = 6}), "6 channels"},
        {"rate 0", Wav({.rate = 0}), "sample rate 0"},
        {"rate too high", Wav({.rate = 400000}), "sample rate 400000"},
        {"data past the end", truncated, "past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavReadResult r = ReadWav(c.bytes, "bad.wav");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("bad.wav: "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    EXPECT_NE(ReadWavFile("no/such/file.wav").error.find("cannot be opened"), std::string::npos);
}

// The shipped sounds: every one reads, is heard, fits under full scale, and all stay small.
TEST(WavReaderTest, TheShippedSoundsReadAndStaySmall) {
    const std::filesystem::path folder = std::filesystem::path(FF_TEST_CONTENT_DIR) / "sounds";
    uintmax_t bytes = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        bytes += entry.file_size();
        WavReadResult r = ReadWavFile(entry.path().string());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_GT(r.clip.Seconds(), 0.03f);
        EXPECT_LT(r.clip.Seconds(), 10.0f);
        int peak = 0;
        for (int16_t s : r.clip.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 1000) << "inaudible";
    }
    // Without this an empty folder would pass, as the size check below holds for zero bytes.
    EXPECT_GT(files, 0);
    EXPECT_LT(bytes, 1024u * 1024u);
}

}  // namespace
}  // namespace ff
