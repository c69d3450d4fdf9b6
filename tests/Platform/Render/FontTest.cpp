// Text measuring and wrapping run headless too, so layouts match between tests and window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Font.h"
#include "Platform/Render/TextMesh.h"

namespace ff {
namespace {

TEST(FontTest, TheDefaultFontMeasuresInProportionToItsSize) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsValid()) << "needs " << Font::DefaultFontPath();
    float w = font->MeasureWidth("Power 120", 40);
    EXPECT_GT(w, 100);
    // Width scales linearly with size, so doubling 40 to 80 doubles the width.
    EXPECT_NEAR(font->MeasureWidth("Power 120", 80), 2 * w, 0.01f);
    EXPECT_LT(font->MeasureWidth("Power", 40), w);
    EXPECT_EQ(font->MeasureWidth("ab\ncdef", 40), font->MeasureWidth("ab", 40));  // first line only
    EXPECT_GT(font->LineHeight(40), 40 * 0.9f);
    EXPECT_GT(font->Ascent(40), 0);
    // Ascent and descent are signed distances from the baseline, so the descent is negative.
    EXPECT_LT(font->Descent(40), 0);
}

TEST(FontTest, WrapsAtSpacesToFitAndKeepsLongWordsWhole) {
    auto font = Font::Default();
    ASSERT_TRUE(font->IsValid());
    std::string text = "Drag the white part to paint it and tap the button";
    // The width just fits the first three words. The extra unit keeps rounding from pushing
    // "white" onto the next line, while "part" still does not fit.
    float width = font->MeasureWidth("Drag the white", 40) + 1;
    auto lines = font->WrapLines(text, 40, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Drag the white");
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(font->MeasureWidth(line, 40), width);
        // Wrapping drops the space at each break, so one space is put back between lines to
        // rebuild the original text.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);  // nothing lost or doubled

    // A word wider than the limit gets a line of its own instead of being split or dropped.
    auto unbreakable = font->WrapLines("Supercalifragilistic", 40, 10);
    EXPECT_EQ(unbreakable, std::vector<std::string>{"Supercalifragilistic"});
    // Explicit newlines still split the text at width 0, and the blank line between them is kept
    // as an empty string.
    EXPECT_EQ(font->WrapLines("one\n\ntwo", 40, 0), (std::vector<std::string>{"one", "", "two"}));
}

TEST(FontTest, DecodesUtf8AndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    // A broken sequence costs only the bytes that are wrong: in "\xC3(" the bracket is not a
    // continuation byte, so it must survive as a character of its own. The last text is written as
    // two literals because "\xFFa" would be read as one longer hex escape.
    const Case cases[] = {
        {"A", {'A'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},  // été
        {"\xE2\x82\xAC", {0x20AC}},                // euro sign, three bytes
        {"\xF0\x9F\x98\x80", {0x1F600}},           // four bytes
        {"\xC3", {'?'}},                           // cut short
        {"\xC3(", {'?', '('}},                     // bad continuation
        {"\xFF"
         "a",
         {'?', 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // The index moves only inside NextCodepoint, so it must advance by at least one byte even
        // on broken input, or this loop would not end.
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
    // Characters the font file lacks still advance (as '?') instead of vanishing.
    auto font = Font::Default();
    EXPECT_EQ(font->MeasureWidth("\xE4\xB8\xAD", 40), font->MeasureWidth("?", 40));  // CJK
}

TEST(FontTest, AMissingOrBrokenFileGivesNoFont) {
    Debug::SetStandardErrorEnabled(false);
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(Font::Load("/proc/self/status"), nullptr);  // not a font
    // A font cut short (an interrupted copy) must be refused, not read past its end.
    std::ifstream in(Font::DefaultFontPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cut = (std::filesystem::temp_directory_path() / "ff_cut_font.ttf").string();
    // The first third keeps the start of the file, where a TrueType font lists its tables. It
    // still looks like a font, but offsets in that list can point past the end.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    EXPECT_EQ(Font::Load(cut), nullptr);
    std::filesystem::remove(cut);
    Debug::SetStandardErrorEnabled(true);
}

TEST(FontTest, SceneLabelSizeIsItsLineHeightByItsWidth) {
    Engine engine;
    auto* label = GameObject::Create("Label")->AddComponent<TextMesh>();
    label->SetCharacterSize(0.5f);
    label->SetText("88");
    Vector2 one = label->Size();
    EXPECT_FLOAT_EQ(one.y, 0.5f);
    label->SetText("8888\n8");
    Vector2 two = label->Size();
    EXPECT_FLOAT_EQ(two.y, 1.0f);
    // Size takes the widest line, so "8888" counts, at twice the width of "88", and the short
    // second line adds only height: 2 * 0.5 = 1.
    EXPECT_NEAR(two.x, 2 * one.x, 1e-4f);
}

}  // namespace
}  // namespace ff
