/*
 * Checks the JSON parser from text to value tree and back. Refused texts must give an exact
 * position, value path and message; accepted ones must keep number text, types and positions, and
 * survive a round trip through Dump. Nesting is tested on both sides of its limit, since the
 * parser is recursive. Parse returns an empty result on failure and fills in the caller's Error,
 * which the tests then read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Platform/Data/Json.h"

namespace ff::data {
namespace {

// One text the parser must refuse, with the place and message it has to report. `what` names the
// case in the test output.
struct Refused {
    const char* what;
    std::string text;
    uint32_t line, column;
    const char* path;
    const char* message;  // the start of the message
};

// Every refusal names the place: line and column in characters, and the path of the value.
TEST(JsonParseTest, RefusedTextIsPlacedByLineColumnAndPath) {
    const Refused cases[] = {
        {"empty", "", 1, 1, "", "expected a value, got the end of the text"},
        {"only space", " \n ", 2, 2, "", "expected a value, got the end of the text"},
        {"doubled comma", "{\n  \"a\": 1,\n  \"b\": [1, 2,, 3]\n}", 3, 14, "b[2]",
         "expected a value, got ','"},
        {"trailing comma in object", "{\"a\": 1,}", 1, 9, "",
         "expected a key in double quotes, got '}'"},
        {"trailing comma in array", "[1,]", 1, 4, "[1]", "expected a value, got ']'"},
        {"missing colon", "{\"a\" 1}", 1, 6, "a", "expected ':' after the key, got '1'"},
        {"single quotes", "{'a': 1}", 1, 2, "", "expected a key in double quotes, got '''"},
        {"missing bracket", "{\"a\": [1, 2}", 1, 12, "a",
         "expected ',' or ']' after an array item, got '}'"},
        {"cut off", "{\"a\": {\"b\": 1}", 1, 15, "",
         "expected ',' or '}' after a member, got the end"},
        {"trailing text", "{}\n x", 2, 2, "",
         "expected the end of the text after the value, got 'x'"},
        {"two values", "[1] [2]", 1, 5, "", "expected the end of the text after the value"},
        {"word", "[tru]", 1, 2, "[0]", "expected a value, got 'tru'"},
        {"NaN", "{\"x\": NaN}", 1, 7, "x", "expected a value, got 'NaN'"},
        {"Infinity", "[-Infinity]", 1, 3, "[0]", "expected a digit after '-', got 'Infinity'"},
        {"leading zero", "[01]", 1, 2, "[0]", "a number must not start with 0"},
        {"bare point", "[1.]", 1, 4, "[0]", "expected a digit after the decimal point"},
        {"bare exponent", "[1e+]", 1, 5, "[0]", "expected a digit in the exponent"},
        {"too large", "{\"camera\": {\n  \"fov\": 1e999}}", 2, 10, "camera.fov",
         "the number 1e999 is too large for a double"},
        {"too large negative", "[-2.5e308]", 1, 2, "[0]", "the number -2.5e308 is too large"},
        {"repeated key", "{\"a\": {\"x\": 1,\n  \"x\": 2}}", 2, 3, "a.x",
         "the key repeats (first at line 1, column 8); keep one of them"},
        {"repeated key in a large object",
         "{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":8,"
         "\"k9\":9,\"k10\":0,\"k11\":1,\"k12\":2,\"k13\":3,\"k14\":4,\"k15\":5,\"k16\":6,"
         "\"k3\":7}",
         1, 128, "k3", "the key repeats (first at line 1, column 23)"},
        {"unclosed string", "[\"abc", 1, 2, "[0]", "the string that starts here has no closing"},
        {"newline in string", "[\"a\nb\"]", 1, 4, "[0]", "a control character in a string"},
        {"unknown escape", "[\"\\x\"]", 1, 3, "[0]", "unknown escape"},
        {"short \\u", "[\"\\u12\"]", 1, 3, "[0]", "\\u needs four hex digits"},
        {"lone high surrogate", "[\"\\uD83D\"]", 1, 3, "[0]", "\\u high surrogate without a pair"},
        {"lone low surrogate", "[\"\\uDE00\"]", 1, 3, "[0]", "\\u escape of a lone low surrogate"},
        {"bad UTF-8 in string", "[\"a\xC3(\"]", 1, 4, "[0]", "invalid UTF-8 in a string"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", 1, 3, "[0]", "invalid UTF-8 in a string"},
        {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", 1, 3, "[0]", "invalid UTF-8 in a string"},
        {"UTF-8 past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", 1, 3, "[0]", "invalid UTF-8"},
        {"bad UTF-8 outside strings", "[1, \xFF]", 1, 5, "[1]",
         "expected a value, got the byte 0xFF, which is not UTF-8"},
        {"columns count characters", "[\"h\xC3\xA9llo\", x]", 1, 11, "[1]",
         "expected a value, got 'x'"},
        {"CRLF lines", "{\r\n\"a\": x}", 2, 6, "a", "expected a value, got 'x'"},
        {"odd key in path", "{\"core.pp\": {\"a b\": [1 2]}}", 1, 24, "[\"core.pp\"][\"a b\"]",
         "expected ',' or ']'"},
    };
    for (const Refused& c : cases) {
        // Adds the case's name to any failure below, as all cases share the same checks.
        SCOPED_TRACE(c.what);
        Error error;
        EXPECT_FALSE(Parse(c.text, "in.json", error));
        EXPECT_EQ(error.source, "in.json");
        EXPECT_EQ(error.position.line, c.line);
        EXPECT_EQ(error.position.column, c.column);
        EXPECT_EQ(error.path, c.path);
        // rfind with position 0 can match at the start only, so this tests for a prefix; the table
        // may leave out the end of a long message.
        EXPECT_EQ(error.message.rfind(c.message, 0), 0u) << error.message;
    }
}

TEST(JsonParseTest, TheMessageReadsAsOneLine) {
    Error error;
    ASSERT_FALSE(Parse("{\n  \"phases\": [{}, {\"fov\": }]\n}", "content/phases.json", error));
    EXPECT_EQ(error.ToString(),
              "content/phases.json:2:26: phases[1].fov: expected a value, got '}'");
    // An error without a position or path, such as one for a whole file, leaves both out instead
    // of printing zeros or empty separators.
    Error noPosition{"gone.json", {}, "", "cannot be opened"};
    EXPECT_EQ(noPosition.ToString(), "gone.json: cannot be opened");
}

std::string Nested(size_t depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
}

// Gives {"a":{"a":1}} for a depth of 2. Every level adds five characters before the next brace,
// which the column check below counts on.
std::string NestedObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

// Deep input must be refused at the limit, before it can exhaust the stack (the walk and the
// destructor recurse as well as the parser).
TEST(JsonParseTest, NestingPastTheLimitIsRefusedAtTheLevelThatPassesIt) {
    // The second text is never closed. It must give the same error as the others, which shows that
    // the limit is checked on the way down and not after the matching bracket is found.
    for (const std::string& text :
         {Nested(100'000, '[', ']'), std::string(100'000, '['), NestedObjects(100'000)}) {
        Error error;
        EXPECT_FALSE(Parse(text, "remote_config.json", error));
        EXPECT_EQ(error.message, "nested deeper than 256 levels of arrays and objects");
        EXPECT_EQ(error.position.line, 1u);
        const bool arrays = text[0] == '[';
        // The error is placed at the bracket that opens level 257. For arrays that is column 257;
        // for objects 256 levels of five characters come first, so it is 1281.
        EXPECT_EQ(error.position.column, arrays ? 257u : 256u * 5 + 1) << error.ToString();
        // Written out in full, 256 levels of "[0]" would take 768 characters.
        EXPECT_LT(error.path.size(), 100u) << "a deep path is shortened";
    }
    Error error;
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(Parse(Nested(kMaxDepth, '[', ']'), "in", error)) << error.ToString();
    EXPECT_TRUE(Parse(NestedObjects(kMaxDepth), "in", error)) << error.ToString();
    EXPECT_FALSE(Parse(Nested(kMaxDepth + 1, '[', ']'), "in", error));
}

TEST(JsonParseTest, TheDepthLimitCanBeSetPerCallUpToTheCeiling) {
    Error error;
    EXPECT_TRUE(Parse("[[[1]]]", "in", error, {.maxDepth = 3}));
    EXPECT_FALSE(Parse("[[[[1]]]]", "in", error, {.maxDepth = 3}));
    EXPECT_EQ(error.message, "nested deeper than 3 levels of arrays and objects");
    EXPECT_TRUE(Parse(Nested(1000, '[', ']'), "in", error, {.maxDepth = 1000}));
    // A caller may ask for more than the ceiling, but the ceiling still applies.
    EXPECT_FALSE(
        Parse(Nested(kMaxDepthCeiling + 1, '[', ']'), "in", error, {.maxDepth = 1'000'000}));
}

TEST(JsonParseTest, ValuesKeepTheirTextTypeAndPosition) {
    Error error;
    auto doc = Parse(
        "\xEF\xBB\xBF{\"s\": \"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\xE2\x82\xAC\",\n"
        " \"n\": [1.50, -0, 7e2, 1e-400, 9007199254740993, -12],\n"
        " \"b\": [true, false, null], \"o\": {}}",
        "in", error);
    ASSERT_TRUE(doc) << error.ToString();
    const Value& root = doc->root;
    ASSERT_TRUE(root.IsObject());
    // The surrogate pair has to join into one four-byte UTF-8 character, while the raw bytes at
    // the end pass through unchanged.
    EXPECT_EQ(root.Find("s")->AsString(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC");
    const auto& n = root.Find("n")->Items();
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0].NumberText(), "1.50");
    EXPECT_EQ(n[0].AsNumber(), 1.5);
    // A number with a fraction has no whole value, whereas 7e2 below has one despite its exponent.
    EXPECT_EQ(n[0].AsWholeNumber(), std::nullopt);
    EXPECT_EQ(n[1].AsWholeNumber(), 0);
    EXPECT_EQ(n[2].AsWholeNumber(), 700);
    EXPECT_EQ(n[3].AsNumber(), 0.0) << "too small to hold reads as zero";
    // 9007199254740993 is 2^53 + 1, which a double would round to ...992, so the whole number
    // cannot be derived from AsNumber.
    EXPECT_EQ(n[4].AsWholeNumber(), 9007199254740993) << "exact past a double's 53 bits";
    EXPECT_EQ(n[5].AsWholeNumber(), -12);
    EXPECT_EQ(n[4].position().line, 2u);
    EXPECT_EQ(n[4].position().column, 31u);
    const auto& b = root.Find("b")->Items();
    EXPECT_TRUE(b[0].AsBool());
    EXPECT_TRUE(b[1].IsBool());
    EXPECT_FALSE(b[1].AsBool());
    EXPECT_TRUE(b[2].IsNull());
    EXPECT_EQ(root.Members()[1].keyPosition.line, 2u);
    EXPECT_EQ(root.Members()[1].keyPosition.column, 2u);
    EXPECT_EQ(root.Find("missing"), nullptr);
    // Dump writes numbers as they stood in the text, so 1.50 keeps its zero and 1e-400 does not
    // turn into 0.
    EXPECT_EQ(root.Find("n")->Dump(), "[1.50,-0,7e2,1e-400,9007199254740993,-12]");
}

TEST(JsonParseTest, DumpReadsBackAsTheSameValue) {
    Error error;
    auto doc = Parse(R"({"a": [1, {"b": "x\ny\u0001\"", "c": null}], "d": true, "e": -2.5e3})",
                     "in", error);
    ASSERT_TRUE(doc);
    const std::string text = doc->root.Dump();
    // Member order and number text are kept and the spaces between tokens dropped. The control
    // character is written as an escape again, because the parser refuses a raw one.
    EXPECT_EQ(text, R"({"a":[1,{"b":"x\ny\u0001\"","c":null}],"d":true,"e":-2.5e3})");
    auto again = Parse(text, "again", error);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->root == doc->root) << "positions differ; the content does not";
    // Differs from the first text in one nested value, 0 instead of null, so the comparison has to
    // go all the way down.
    auto other =
        Parse(R"({"a": [1, {"b": "x\ny\u0001\"", "c": 0}], "d": true, "e": -2.5e3})", "in", error);
    EXPECT_FALSE(other->root == doc->root);
}

TEST(JsonParseTest, FilesAreNamedInEveryMessage) {
    const auto path = (std::filesystem::temp_directory_path() / "ff_data_parse_test.json").string();
    {
        // The inner block closes the stream, so the text is on disk before ParseFile opens it.
        std::ofstream out(path);
        out << "{\n  \"a\": 1,\n  \"a\": 2\n}\n";
    }
    Error error;
    EXPECT_FALSE(ParseFile(path, error));
    EXPECT_EQ(error.ToString(),
              path + ":3:3: a: the key repeats (first at line 2, column 3); keep one of them");
    // With the file removed, the same path now serves for the case of a file that cannot be
    // opened.
    std::remove(path.c_str());
    EXPECT_FALSE(ParseFile(path, error));
    // There is no text to point into, so the message has no line or column and gives the system's
    // reason instead.
    EXPECT_EQ(error.ToString(), path + ": cannot be opened (No such file or directory)");
}

}  // namespace
}  // namespace ff::data
