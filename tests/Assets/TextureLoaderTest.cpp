/*
 * Runs TextureLoader::LoadMemory on image bytes built in memory. One test encodes tiny PNG and
 * JPEG images with stb and checks size and row order of the decoded texture. The other feeds
 * damaged or oversized input and expects a null texture plus an error that names both the input
 * and the reason.
 */
#include "Assets/TextureLoader.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "Assets/AssetsTestSupport.h"

namespace Orvane::Assets {
namespace {

TEST(TextureLoaderTest, DecodesPngAndJpegWithRowZeroAtTheBottom) {
    // 1 x 2: top row red, bottom row blue.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string png;
    // The writer may hand over the file in several pieces, so each piece is appended to the string
    // passed as context.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
    };
    stbi_write_png_to_func(append, &png, 1, 2, 4, pixels, 4);
    auto result = TextureLoader::LoadMemory(reinterpret_cast<const uint8_t*>(png.data()),
                                            png.size(), "two.png");
    ASSERT_TRUE(result.texture) << result.error;
    EXPECT_EQ(result.texture->height(), 2);
    // Row 0 is the bottom row, so the blue pixel written last is read at y = 0 and the red one at
    // y = 1.
    EXPECT_GT(result.texture->GetPixel(0, 0).b, 0.9f);
    EXPECT_GT(result.texture->GetPixel(0, 1).r, 0.9f);

    std::string jpg;
    const uint8_t grey[] = {128, 128, 128, 128, 128, 128};
    stbi_write_jpg_to_func(append, &jpg, 2, 1, 3, grey, 90);
    result = TextureLoader::LoadMemory(reinterpret_cast<const uint8_t*>(jpg.data()), jpg.size(),
                                       "grey.jpg");
    ASSERT_TRUE(result.texture) << result.error;
    EXPECT_EQ(result.texture->width(), 2);
}

TEST(TextureLoaderTest, RefusesWhatIsNotAWholeImageOfASaneSize) {
    struct Case {
        const char* name;
        // A std::string keeps its length, which matters because the damaged PNG contains NUL bytes
        // that would end a C string early.
        std::string bytes;
        const char* why;
    };
    // Half of this valid file is the "cut png" case: the signature is intact, so the refusal has
    // to come from the missing rest.
    std::string png = testing::PngBytes(2, 2);
    const Case cases[] = {
        {"empty", "", "neither a PNG nor a JPEG"},
        {"gif", "GIF89a......", "neither a PNG nor a JPEG"},
        {"cut png", png.substr(0, png.size() / 2), "cut short"},
        // Found by fuzzing: on its damaged pixel data the decoder asked for 2 GB.
        {"zero tail png",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x06\0\0\0\x04\x08\x06\0\0\0\xad"
                     "\x04NC\0\0\0\x1aIDATx^cd\xf8\xcfp\x82\xeb'3\0\x04\x08\x06\0\0\0\xad\x04NC"
                     "\0\0\0\x1aIDATx^cdIDATf\xb1\xb9&\xc4@\x1d\t\0006\x0f\x19\xb9\xda\xc2N\x07\0"
                     "\0\0\0IEND\xae\x42\x60\x82",
                     108),
         "cut short"},
        {"wide", testing::OversizedPngBytes(9000, 1), "9000 x 1"},
        {"many pixels", testing::OversizedPngBytes(8000, 8000), "8000 x 8000"},
        {"no pixels", testing::OversizedPngBytes(0, 4), "0 x 4"},
    };
    // The size rows quote the dimensions in the expected error. 8000 x 8000 has shorter sides than
    // the 9000 x 1 row but 64 million pixels.
    for (const Case& c : cases) {
        auto result = TextureLoader::LoadMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                c.bytes.size(), c.name);
        EXPECT_EQ(result.texture, nullptr) << c.name;
        EXPECT_NE(result.error.find(c.why), std::string::npos) << c.name << ": " << result.error;
        EXPECT_NE(result.error.find(c.name), std::string::npos) << c.name << ": " << result.error;
    }
}

}  // namespace
}  // namespace Orvane::Assets
