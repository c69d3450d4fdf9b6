/*
 * Tests that painted vertex colours survive a trip through a PNG file, and that bad files and bad
 * names are refused with a logged error. Some tests go through PaintableSurface, which ties an
 * image to a mesh's vertices; others call PaintStorage directly to look at the decoding alone.
 * Damaged files are written by WriteFile straight into the paint folder, past the normal save
 * path. The counts of `errors` matter throughout: each refused call is expected to log exactly one
 * message.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "Platform/Paint/PaintStorage.h"
#include "Platform/Render/Texture.h"

namespace ff::testing {
namespace {

using PaintSaveLoadTest = PaintTest;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(PaintSaveLoadTest, PaintedSurfaceRoundTripsThroughAPngInThePersistentFolder) {
    PaintableSurface* part = MakePart("Body", Mesh::CreateSphere(0.5f));
    part->PaintSphere({0, 0.5f, 0}, 0.5f, Color(0.2f, 0.4f, 0.6f, 1.0f));
    // An alpha of 0.5 makes sure the fourth channel is carried through the file as well.
    part->PaintSphere({0, -0.5f, 0}, 0.3f, Color(1.0f, 0.5f, 0.0f, 0.5f));
    const auto painted = ColorsOf(part);
    ASSERT_TRUE(part->Save("K_7_0"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir() / "persistent" / "paint" / "K_7_0.png"));

    // Wiping the paint first means the colours compared below can only have come from the file.
    part->Fill(Color::White());
    ASSERT_TRUE(part->Load("K_7_0"));
    const auto loaded = ColorsOf(part);
    ASSERT_EQ(loaded.size(), painted.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        // A channel is stored in 8 bits, so rounding to the nearest step moves it by at most half
        // of 1/255, about 0.002. The extra 1e-6 allows for float rounding.
        EXPECT_NEAR(loaded[i].r, painted[i].r, 0.5f / 255 + 1e-6f) << i;
        EXPECT_NEAR(loaded[i].g, painted[i].g, 0.5f / 255 + 1e-6f) << i;
        EXPECT_NEAR(loaded[i].b, painted[i].b, 0.5f / 255 + 1e-6f) << i;
        EXPECT_NEAR(loaded[i].a, painted[i].a, 0.5f / 255 + 1e-6f) << i;
    }

    // A second surface of the same mesh loads the same colours; saving again replaces the file.
    PaintableSurface* copy = MakePart("Copy", Mesh::CreateSphere(0.5f));
    ASSERT_TRUE(copy->Load("K_7_0"));
    // Exact equality is right here, unlike above: both surfaces decode the same stored bytes.
    EXPECT_EQ(ColorsOf(copy), loaded);
    copy->Fill(Color::Black());
    ASSERT_TRUE(copy->Save("K_7_0"));
    // `part` still shows the old colours, so finding it all black proves that the file was
    // replaced.
    ASSERT_TRUE(part->Load("K_7_0"));
    EXPECT_EQ(CountColor(part, Color::Black()), part->vertexCount());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PaintSaveLoadTest, BadOrMissingFilesAreLoggedAndLeaveTheSurfaceAsItWas) {
    PaintableSurface* part = MakePart("Body", Mesh::CreateSphere(0.5f));
    PaintableSurface* small = MakePart("Small", Mesh::CreateBox());
    ASSERT_TRUE(small->Save("box"));  // a real PNG, but of another surface's size
    const std::filesystem::path folder = dataDir() / "persistent" / "paint";
    WriteFile(folder / "garbage.png", "this is not a png at all");
    // The length is given because the text contains zero bytes. The 16 bytes are the 8-byte PNG
    // signature, a 4-byte chunk length of 13 and the type IHDR, so the file ends just before the
    // header's data.
    WriteFile(folder / "truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));

    part->PaintSphere({0, 0, 0}, 1.0f, Color::Red());
    const auto before = ColorsOf(part);
    // The version shows writes that equal colours would hide: a failed load must not touch the
    // renderer at all.
    const uint64_t version = part->renderer()->colorVersion();
    for (const char* name : {"missing", "garbage", "truncated", "box"}) {
        // Cleared for each name so that the count below belongs to this load alone.
        errors.clear();
        EXPECT_FALSE(part->Load(name)) << name;
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_NE(errors[0].find(name), std::string::npos)
            << "the message names the paint: " << errors[0];
        EXPECT_EQ(ColorsOf(part), before) << name;
        EXPECT_EQ(part->renderer()->colorVersion(), version) << name;
    }
}

TEST_F(PaintSaveLoadTest, PicturesTheDecoderShouldNotSeeAreRefusedAsDamagedPaint) {
    // Two pixels by one, four bytes each, make the 8 bytes.
    PaintImage image{2, 1, std::vector<uint8_t>(8, 200)};
    ASSERT_TRUE(PaintStorage::Save("whole", image));
    // Real saved bytes are read back so that the cut-short case is a valid PNG up to the point
    // where it ends.
    const std::string png = [&] {
        std::ifstream in(dataDir() / "persistent" / "paint" / "whole.png", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // The explicit lengths keep zero bytes in the data: "P6", a newline, 0xff and 0 make 5. A PNG
    // ends with a 12-byte IEND chunk, so dropping 16 bytes removes that chunk and the last 4 bytes
    // of the one before it.
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        // The decoder reads these too; the first even "decodes" to an image of 0 x 0 pixels.
        {"empty-pnm", std::string("P6\n\xff\0", 5), "not a PNG"},
        {"one-pixel-pnm", std::string("P6\n1 1\n255\n\x01\x02\x03", 14), "not a PNG"},
        // Cut short: the decoder would read on past the end of the file.
        {"cut-png", png.substr(0, png.size() - 16), "cut short"},
    };
    for (const auto& c : cases) {
        WriteFile(dataDir() / "persistent" / "paint" / (std::string(c.name) + ".png"), c.bytes);
        errors.clear();
        EXPECT_FALSE(PaintStorage::Load(c.name).has_value()) << c.name;
        EXPECT_EQ(PaintStorage::LoadTexture(c.name), nullptr) << c.name;
        // One message comes from Load and one from LoadTexture; the first is the one checked for
        // its reason.
        ASSERT_EQ(errors.size(), 2u) << c.name;
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
    }
}

TEST_F(PaintSaveLoadTest, NamesThatCouldLeaveThePaintFolderAreRefused) {
    PaintableSurface* part = MakePart("Body", Mesh::CreateBox());
    // From the paint folder "../outside" leads to this file, so that name points at something that
    // exists.
    WriteFile(dataDir() / "persistent" / "outside.png", "x");
    for (const char* name : {"", "../outside", "a/b", "..", ".hidden", "a\\b", "K_7\n"}) {
        errors.clear();
        EXPECT_FALSE(PaintStorage::IsValidName(name)) << name;
        EXPECT_FALSE(part->Save(name)) << name;
        EXPECT_FALSE(part->Load(name)) << name;
        // Save and Load log one error each, which also shows that IsValidName itself logs nothing.
        EXPECT_EQ(errors.size(), 2u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "persistent" / "a"));
    for (const char* name : {"K_7_0", "figure 3", "Ünïcode-ok"})
        EXPECT_TRUE(PaintStorage::IsValidName(name)) << name;
}

TEST_F(PaintSaveLoadTest, SavedImageDecodesIntoATextureWithRowsBottomUp) {
    // Rows are listed from the top: red and green, then blue and a nearly transparent grey.
    PaintImage image{
        2, 2, {255, 0, 0, 255, /**/ 0, 255, 0, 255, /**/ 0, 0, 255, 255, /**/ 9, 9, 9, 9}};
    ASSERT_TRUE(PaintStorage::Save("snapshot_0", image));
    auto texture = PaintStorage::LoadTexture("snapshot_0");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->GetPixel(0, 1), Color::Red()) << "the file's top row is the texture's top";
    // Blue is the first pixel of the second, lowest row, and texture y counts upwards, so it lands
    // at y = 0.
    EXPECT_EQ(texture->GetPixel(0, 0), Color::Blue());
    EXPECT_EQ(PaintStorage::LoadTexture("nothing_here"), nullptr);
    EXPECT_TRUE(PaintStorage::Delete("snapshot_0"));
    EXPECT_FALSE(PaintStorage::Exists("snapshot_0"));
}

}  // namespace
}  // namespace ff::testing
