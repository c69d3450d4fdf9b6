// The letters of every language the game ships texts for must draw as themselves, not as '?'.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/Render/Font.h"

namespace ff {
namespace {

// The atlas rectangle a single codepoint draws with.
GlyphQuad QuadOf(const Font& font, const std::string& utf8) {
    std::vector<GlyphQuad> quads;
    // Only the first quad is returned, so callers pass the bytes of exactly one codepoint. The
    // size of 48 affects the quad's extent and must be the same for quads that are compared.
    font.LayoutLine(utf8, 48, 0, 0, quads);
    return quads.empty() ? GlyphQuad{} : quads.front();
}

TEST(FontGlyphsTest, LettersOfTheShippedLanguagesHaveGlyphsOfTheirOwn) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsValid()) << "needs " << Font::DefaultFontPath();
    const std::string letters =
        "ĄąĆćĘęŁłŃńÓóŚśŹźŻż"  // Polish
        "ÇçĞğİıÖöŞşÜü"        // Turkish
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
        "ÄäßÉéÈèÊêÀàÂâÆæŒœÑñ¿¡ÃãÕõÌìÒòÙù"  // German, French, Spanish, Portuguese, Italian
        "–—‘’“”„…€";
    GlyphQuad question = QuadOf(*font, "?");
    int checked = 0;
    for (size_t i = 0; i < letters.size();) {
        size_t start = i;
        // NextCodepoint moves i past the bytes it reads, which is why the loop has no increment.
        // The bytes from start to i are then the letter itself, two for "Ą" and three for "€".
        uint32_t cp = NextCodepoint(letters, i);
        std::string letter = letters.substr(start, i - start);
        EXPECT_TRUE(font->HasGlyph(cp)) << letter;
        GlyphQuad quad = QuadOf(*font, letter);
        EXPECT_GT(quad.x1, quad.x0) << letter << " draws nothing";
        // Two glyphs are taken as the same when both atlas coordinates match. One alone is not
        // enough, since glyphs placed in the same row or column share it.
        EXPECT_FALSE(quad.u0 == question.u0 && quad.v0 == question.v0) << letter << " draws '?'";
        ++checked;
    }
    // Guards against a loop that passes because it checked too little. The Polish, Turkish and
    // Russian rows give 96 letters, so the remaining rows must be decoded too.
    EXPECT_GT(checked, 100);
    EXPECT_FALSE(font->HasGlyph(0x4E2D));  // CJK stays outside the atlas
}

TEST(FontGlyphsTest, EveryLocalizedTextDrawsWithoutReplacementMarks) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsValid());
    std::filesystem::path dir = std::filesystem::path(FF_TEST_CONTENT_DIR) / "localization";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto texts = nlohmann::json::parse(bytes.str());
        for (const auto& [key, value] : texts.items()) {
            // Each file has to be one flat object of strings. A nested object or a number makes
            // get throw, which fails the test.
            std::string text = value.get<std::string>();
            for (size_t i = 0; i < text.size();) {
                uint32_t cp = NextCodepoint(text, i);
                EXPECT_TRUE(font->HasGlyph(cp))
                    << entry.path().filename() << " " << key << ": U+" << std::hex << cp;
            }
        }
    }
    // Without this count an empty or half-filled directory would pass with nothing checked.
    EXPECT_GE(files, 9);
}

TEST(FontGlyphsTest, LettersBeyondTheBakedSetAreAddedAtFirstUseAndOthersKeepTheirPlace) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsValid());
    // These quads and the atlas version are taken before any new letter is drawn, so the checks at
    // the end can tell whether adding glyphs disturbed what was already there.
    const GlyphQuad question = QuadOf(*font, "?");
    const GlyphQuad a = QuadOf(*font, "a");
    const uint64_t version = font->atlas()->version();
    for (const char* letter : {"Ω", "λ", "ש", "→"}) {  // Greek, Hebrew, an arrow
        GlyphQuad quad = QuadOf(*font, letter);
        EXPECT_GT(quad.x1, quad.x0) << letter << " draws nothing";
        EXPECT_FALSE(quad.u0 == question.u0 && quad.v0 == question.v0) << letter << " draws '?'";
        // The second layout must find the glyph added by the first. Adding it again would give it
        // another place in the atlas.
        GlyphQuad again = QuadOf(*font, letter);
        EXPECT_EQ(again.u0, quad.u0) << letter << " moved in the atlas";
    }
    EXPECT_GT(font->atlas()->version(), version);  // the renderers upload the new glyphs
    // A baked letter must keep its coordinates while the atlas grows, or quads laid out earlier
    // would show the wrong part of it.
    const GlyphQuad aAfter = QuadOf(*font, "a");
    EXPECT_EQ(aAfter.u0, a.u0);
    EXPECT_EQ(aAfter.v0, a.v0);
    const GlyphQuad missing = QuadOf(*font, "中");  // not in the font file: the replacement
    EXPECT_EQ(missing.u0, question.u0);
    EXPECT_EQ(missing.v0, question.v0);
}

}  // namespace
}  // namespace ff
