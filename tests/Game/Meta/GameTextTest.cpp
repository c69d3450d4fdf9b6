// Placeholders in a text: each language orders the words around a number as its grammar wants.

#include <gtest/gtest.h>

#include "Game/Meta/GameText.h"

namespace {

TEST(GameTextTest, PlaceholdersTakeTheirArgumentsInAnyOrder) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"Level {0}", {"3"}, "Level 3"},
        {"{0}. Seviye", {"3"}, "3. Seviye"},
        {"{1} of {0}", {"10", "2"}, "2 of 10"},
        {"x{0} and x{0}", {"3"}, "x3 and x3"},
        {"{0} {1}", {"only"}, "only {1}"},  // no argument: left as written
        {"{a} {0", {"1"}, "{a} {0"},        // not a placeholder
        {"", {"1"}, ""},
        {"Уровень {0}", {"12"}, "Уровень 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameText::Format(c.pattern, c.arguments), c.expected) << c.pattern;
}

// A build without the localization service shows the English words.
TEST(GameTextTest, WithoutTheServiceTheEnglishWordsShow) {
    EXPECT_EQ(GameText::Get("level_banner", "Level {0}", {"4"}), "Level 4");
}

}  // namespace
