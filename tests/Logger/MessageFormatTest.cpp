/*
 * Checks the text FormatMessage produces when it fills numbered placeholders from its arguments.
 * The first two tests build a table of results and compare it in one loop, where EXPECT_EQ lets
 * later rows run after a failure. They cover placement, argument types and number formats; the
 * last test covers placeholders that cannot be filled.
 */
#include "Logger/MessageFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace Orvane {
namespace {

// The explicit value shows that an enum is written as its number, here 2.
enum class Kind { Banner = 2 };

struct Named {
    std::string ToString() const { return "named"; }
};

TEST(MessageFormatTest, ReplacesPlaceholdersByIndex) {
    struct Case {
        std::string actual, expected;
    };
    // A positive width pads on the left and a negative one on the right, so 42 in width 5 gets
    // three spaces. Doubled braces stand for one literal brace, and a null C string becomes empty
    // text.
    const Case cases[] = {
        {FormatMessage("no placeholders"), "no placeholders"},
        {FormatMessage("{0}", "text"), "text"},
        {FormatMessage("{1} before {0}", 1, 2), "2 before 1"},
        {FormatMessage("{0}{0}", 'x'), "xx"},
        {FormatMessage("[{0,5}] [{0,-5}]", 42), "[   42] [42   ]"},
        {FormatMessage("{{{0}}}", 7), "{7}"},
        {FormatMessage("{0} {1} {2}", true, false, Kind::Banner), "True False 2"},
        {FormatMessage("{0}", Named{}), "named"},
        {FormatMessage("{0}", std::string("owned")), "owned"},
        {FormatMessage("{0}", static_cast<const char*>(nullptr)), ""},
        {FormatMessage("{0} {1} {2} {3}", 1, 2, 3, 4), "1 2 3 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(MessageFormatTest, WritesNumbersLikeTheFrameworksOtherTexts) {
    struct Case {
        std::string actual, expected;
    };
    // The float 0.1f must not show the digits it gains when widened to double. Exponents start at
    // 1E+15 and 1E-05, while 0.0001 stays plain. D counts digits without the sign, so -7 with D3
    // gives -007, and the unknown format Q falls back to the plain number.
    const Case cases[] = {
        {FormatMessage("{0}", -12), "-12"},
        {FormatMessage("{0}", std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {FormatMessage("{0}", 18446744073709551615ull), "18446744073709551615"},
        {FormatMessage("{0}", 0.1), "0.1"},
        {FormatMessage("{0}", 2.5f), "2.5"},
        {FormatMessage("{0}", 0.1f), "0.1"},
        {FormatMessage("{0}", 100.0), "100"},
        {FormatMessage("{0}", 1e15), "1E+15"},
        {FormatMessage("{0}", 123456789012345.0), "123456789012345"},
        {FormatMessage("{0}", 0.0001), "0.0001"},
        {FormatMessage("{0}", 0.00001), "1E-05"},
        {FormatMessage("{0}", 1.0 / 0.0), "Infinity"},
        {FormatMessage("{0}", std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {FormatMessage("{0:F2}", 3.14159), "3.14"},
        {FormatMessage("{0:N2}", 1234567.891), "1,234,567.89"},
        {FormatMessage("{0:N0}", -1234), "-1,234"},
        {FormatMessage("{0:D4}", 42), "0042"},
        {FormatMessage("{0:D3}", -7), "-007"},
        {FormatMessage("{0:X}", 255), "FF"},
        {FormatMessage("{0:x4}", 255u), "00ff"},
        {FormatMessage("{0:P1}", 0.256), "25.6 %"},
        {FormatMessage("{0:E2}", 12345.0), "1.23E+004"},
        {FormatMessage("{0:Q}", 5), "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(MessageFormatTest, KeepsMalformedPlaceholdersAsWritten) {
    // With one argument only index 0 exists, so the placeholder stays.
    EXPECT_EQ(FormatMessage("{1}", "only one"), "{1}");
    EXPECT_EQ(FormatMessage("{0", 1), "{0");
    // A malformed placeholder does not stop later ones from being filled.
    EXPECT_EQ(FormatMessage("{x} {0}", 1), "{x} 1");
    EXPECT_EQ(FormatMessage("{0,abc}", 1), "{0,abc}");
    EXPECT_EQ(FormatMessage("a } b", 1), "a } b");
    EXPECT_EQ(FormatMessage("{}", 1), "{}");
}

}  // namespace
}  // namespace Orvane
