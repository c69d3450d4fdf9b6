/*
 * Parses small JSON texts and checks both the values read from them and the exact wording of each
 * complaint. Parse turns a text into a Document, a Reader is built over that Document, and the
 * Field from Root() is narrowed by member name or item index until a typed read ends the chain. A
 * bad read does not stop the test: it adds an error to the Reader, which the tests inspect through
 * errors(), ok() and Message(). Errors stay in the Reader, so the point at which a test asks for
 * them matters. The last test runs the same steps through ReadText and ReadFile, which fill a
 * struct.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Data/Json.h"

namespace ff::data {
namespace {

enum class Shape { Box, Sphere };

constexpr const char* kShop = R"({
  "name": "Shop",
  "phases": [
    {"camera": {"fov": 60}},
    {"camera": {"fov": "wide"}},
    {"camera": {}},
    {"camera": {"fov": 1e300}}
  ],
  "shape": "cone",
  "count": 2.5,
  "big": 3000000000,
  "flag": 1,
  "nothing": null
})";

Document Shop() {
    Error error;
    auto doc = Parse(kShop, "shop.json", error);
    EXPECT_TRUE(doc) << error.ToString();
    return std::move(*doc);
}

// One wrong read each: the message names the file, the line and column, the path, what was
// expected and what was found.
TEST(JsonReaderTest, AWrongFieldIsReportedWithItsPlaceAndWhatWasExpected) {
    const Document doc = Shop();
    struct Case {
        const char* what;
        // Starts from the root field and makes one bad read. The lambdas discard the value,
        // because only the recorded error is compared.
        std::function<void(Field)> read;
        const char* error;
    };
    // An error about a present value points at that value, but one about an absent value points at
    // the nearest container that exists. phases[2].camera.fov is reported at 6:16, the empty
    // camera object, and phases[9] at 3:13, the bracket that opens the array. A null has a place
    // of its own, so "nothing" is reported at 13:14 although it counts as missing.
    const Case cases[] = {
        {"wrong type",
         [](Field r) {
             (void)r["phases"][1]["camera"]["fov"].Float({1, 179});
         },
         "shop.json:5:24: phases[1].camera.fov: expected a number from 1 to 179, got \"wide\""},
        {"missing member", [](Field r) { (void)r["phases"][2]["camera"]["fov"].Float(); },
         "shop.json:6:16: phases[2].camera.fov: missing; expected a number"},
        {"missing item: named at the outermost absent step",
         [](Field r) { (void)r["phases"][9]["camera"]["fov"].Float(); },
         "shop.json:3:13: phases[9]: missing; expected an object"},
        {"beyond a float", [](Field r) { (void)r["phases"][3]["camera"]["fov"].Float(); },
         "shop.json:7:24: phases[3].camera.fov: expected a number from -3.4028234663852886e+38 "
         "to 3.4028234663852886e+38, got 1e300"},
        {"below a range", [](Field r) { (void)r["count"].Number({.min = 3}); },
         "shop.json:10:12: count: expected a number of 3 or more, got 2.5"},
        {"above a range", [](Field r) { (void)r["count"].Number(0.0, {.max = 1}); },
         "shop.json:10:12: count: expected a number of 1 or less, got 2.5"},
        {"not whole", [](Field r) { (void)r["count"].Int(); },
         "shop.json:10:12: count: expected a whole number, got 2.5"},
        {"beyond an int", [](Field r) { (void)r["big"].Int(); },
         "shop.json:11:10: big: expected a whole number from -2147483648 to 2147483647, got "
         "3000000000"},
        {"enum",
         [](Field r) {
             (void)r["shape"].Enum<Shape>({{"box", Shape::Box}, {"sphere", Shape::Sphere}});
         },
         "shop.json:9:12: shape: expected one of \"box\", \"sphere\", got \"cone\""},
        {"flag", [](Field r) { (void)r["flag"].Bool(false); },
         "shop.json:12:11: flag: expected true or false, got 1"},
        {"string", [](Field r) { (void)r["count"].String(); },
         "shop.json:10:12: count: expected a string, got 2.5"},
        {"member of a string", [](Field r) { (void)r["name"]["first"].String(""); },
         "shop.json:2:11: name: expected an object, got \"Shop\""},
        {"items of an object", [](Field r) { (void)r["phases"][0].Items(); },
         "shop.json:4:5: phases[0]: expected an array, got an object"},
        {"null is absent", [](Field r) { (void)r["nothing"].String(); },
         "shop.json:13:14: nothing: missing; expected a string"},
        {"own check", [](Field r) { r["name"].Fail("is taken; pick another name"); },
         "shop.json:2:11: name: is taken; pick another name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors add up in a Reader, so each case needs a fresh one for the count of exactly one
        // to hold. The Document is const and shared by the cases.
        Reader reader(doc);
        c.read(reader.Root());
        ASSERT_EQ(reader.errors().size(), 1u) << reader.Message();
        EXPECT_EQ(reader.Message(), c.error);
    }
}

TEST(JsonReaderTest, ReadsAnswerTheValueOrTheirFallback) {
    const Document doc = Shop();
    Reader reader(doc);
    Field root = reader.Root();
    EXPECT_EQ(root["name"].String(), "Shop");
    EXPECT_EQ(root["phases"][0]["camera"]["fov"].Float({1, 179}), 60.0f);
    EXPECT_EQ(root["phases"][0]["camera"]["fov"].Int(), 60);
    // 3000000000 is above the int limit of 2147483647, so Int() reports it in the test above,
    // while Int64() can hold it.
    EXPECT_EQ(root["big"].Int64(), 3000000000);
    EXPECT_EQ(root["title"].String("none"), "none");
    EXPECT_EQ(root["nothing"].Int(7), 7) << "null counts as absent";
    EXPECT_EQ(root["phases"][2]["camera"]["fov"].Float(45.0f), 45.0f);
    // Stepping through absent members and items records nothing by itself. The final read decides:
    // with a fallback it answers 1.5 quietly, without one it would report the outermost absent
    // step.
    EXPECT_EQ(root["absent"]["deeper"][3].Number(1.5), 1.5);
    EXPECT_EQ(root["absent"].Enum<Shape>({{"box", Shape::Box}}, Shape::Sphere), Shape::Sphere);
    EXPECT_TRUE(root["absent"].OptionalItems().empty());
    EXPECT_TRUE(root["absent"].OptionalMembers().empty());
    EXPECT_FALSE(root["absent"].Exists());
    // Has to come before the read of "flag" below, which leaves an error in this same reader.
    EXPECT_TRUE(reader.ok()) << reader.Message();

    // A present value of the wrong type is an error even where a fallback is given.
    EXPECT_EQ(root["flag"].Bool(true), true);
    EXPECT_FALSE(reader.ok());
}

TEST(JsonReaderTest, ItemsAndMembersCarryTheirPathsAndKeys) {
    Error error;
    auto doc = Parse(R"({"b": 1, "a": [10, null, "x"], "c": {"k": true}})", "in", error);
    ASSERT_TRUE(doc);
    Reader reader(*doc);
    std::vector<std::string> keys;
    for (Field member : reader.Root().Members()) keys.push_back(std::string(member.key()));
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"})) << "in file order";
    auto items = reader.Root()["a"].Items();
    // The null item keeps its place in the list, so "x" has index 2, even though Exists() is false
    // for the null.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Int(), 10);
    EXPECT_FALSE(items[1].Exists());
    EXPECT_EQ(items[2].path(), "a[2]");
    EXPECT_TRUE(reader.ok());
    (void)items[2].Int();
    EXPECT_EQ(reader.Message(), "in:1:26: a[2]: expected a whole number, got \"x\"");
}

// One wrong object gives one message, not one per field read inside it; faults elsewhere are
// still reported, each on its own line.
TEST(JsonReaderTest, OneFaultGivesOneMessageAndOthersAreKept) {
    Error error;
    auto doc = Parse("{\"camera\": [1],\n \"fov\": \"x\"}", "in", error);
    ASSERT_TRUE(doc);
    Reader reader(*doc);
    Field root = reader.Root();
    (void)root["camera"]["fov"].Float();
    (void)root["camera"]["near"].Float();
    (void)root["camera"]["far"].Float(1.0f);
    (void)root["lens"]["fov"].Float();
    (void)root["lens"]["near"].Float();
    (void)root["fov"].Float();
    // Six reads give three messages. The reads under camera share one, including that of "far",
    // whose fallback does not excuse a camera that is an array. Messages follow the order of the
    // reads, not the order of places: lens at 1:1 comes after camera at 1:12, because an absent
    // member is placed at the object that lacks it.
    EXPECT_EQ(reader.Message(),
              "in:1:12: camera: expected an object, got an array\n"
              "in:1:1: lens: missing; expected an object\n"
              "in:2:9: fov: expected a number, got \"x\"");

    auto array = Parse("[]", "list.json", error);
    Reader wrongRoot(*array);
    (void)wrongRoot.Root()["a"].String();
    (void)wrongRoot.Root()["b"].Int();
    // The root has an empty path, so the message goes straight from the place to what was
    // expected.
    EXPECT_EQ(wrongRoot.Message(), "list.json:1:1: expected an object, got an array");
}

TEST(JsonReaderTest, ManyFaultsAreCappedWithACount) {
    std::string text = "[";
    // The first item gets no comma before it, which keeps the array valid JSON.
    for (int i = 0; i < 30; ++i) text += i ? ",\"x\"" : "\"x\"";
    text += "]";
    Error error;
    auto doc = Parse(text, "in", error);
    ASSERT_TRUE(doc);
    Reader reader(*doc);
    for (Field item : reader.Root().Items()) (void)item.Int();
    EXPECT_EQ(reader.errors().size(), Reader::kMaxErrors);
    // All 30 items are faulty, so "10 more" means 20 were kept. The text depends on kMaxErrors:
    // changing that constant or the 30 above changes this number.
    EXPECT_NE(reader.Message().find("\n... and 10 more"), std::string::npos);
}

TEST(JsonReaderTest, ANodeOfALargerFileIsNamedByItsPathInThatFile) {
    Error error;
    auto doc = Parse("{\"consent\": {\"enabled\": 3}}", "framework_config.json", error);
    ASSERT_TRUE(doc);
    // Builds a Document around an inner value by hand: the source name, the path of that value in
    // the file, and the value itself. Paths then start with "consent", and the place still counts
    // from the start of the whole text, here column 25.
    Document node{doc->source, "consent", doc->root.Members()[0].value};
    Reader reader(node);
    (void)reader.Root()["enabled"].Bool(false);
    EXPECT_EQ(reader.Message(),
              "framework_config.json:1:25: consent.enabled: expected true or false, got 3");
}

struct Camera {
    std::string name;
    float fov = 0;
};

// The name has no fallback and is therefore required. The fov may be left out and becomes 60, but
// a value that is present must still lie within 1 to 179.
void ReadCamera(Field root, Camera& out) {
    out.name = root["name"].String();
    out.fov = root["fov"].Float(60.0f, {1, 179});
}

TEST(JsonReaderTest, ReadTextFillsAStructOrAnswersEveryFault) {
    std::string error;
    auto camera = ReadText<Camera>(R"({"name": "main"})", "camera.json", ReadCamera, error);
    ASSERT_TRUE(camera) << error;
    EXPECT_EQ(camera->name, "main");
    EXPECT_EQ(camera->fov, 60.0f);

    // A text that parses but breaks the callback's rules gives no struct at all, not a partly
    // filled one. The callback runs to its end, so both faults are listed.
    EXPECT_FALSE(ReadText<Camera>("{\"fov\": 500}", "camera.json", ReadCamera, error));
    EXPECT_EQ(error,
              "camera.json:1:1: name: missing; expected a string\n"
              "camera.json:1:9: fov: expected a number from 1 to 179, got 500");
    EXPECT_FALSE(ReadText<Camera>("{\"name\": \"a\"} x", "camera.json", ReadCamera, error));
    // The whole string is compared, which also shows that the two lines left in `error` by the
    // previous call were replaced, not added to.
    EXPECT_EQ(error, "camera.json:1:15: expected the end of the text after the value, got 'x'");
    EXPECT_FALSE(ReadFile<Camera>("/nonexistent/camera.json", ReadCamera, error));
    // rfind with position 0 tests only the beginning of the string, so whatever follows "cannot be
    // opened" is left open.
    EXPECT_EQ(error.rfind("/nonexistent/camera.json: cannot be opened", 0), 0u) << error;
}

}  // namespace
}  // namespace ff::data
