// Figure-kind files: the shipped ones read, and each kind of broken file is refused with a
// message that names the file and the field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Game/Crafting/FigureKindReader.h"

namespace {

namespace fs = std::filesystem;

// Returns the whole file as text. A file that cannot be opened gives an empty string, so the
// failure shows up in whatever parses the result.
std::string ContentFile(const std::string& name) {
    std::ifstream file(std::string(FF_TEST_CONTENT_DIR) + "/figures/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Walks the folder instead of a fixed list, so a new kind file is checked without touching this
// test, and anything else put into the folder would fail it.
TEST(FigureKindReaderTest, TheShippedKindsReadAndDiffer) {
    std::set<std::string> ids;
    int ranged = 0;
    for (const auto& entry :
         fs::directory_iterator(std::string(FF_TEST_CONTENT_DIR) + "/figures")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto kind = ParseFigureKind(ContentFile(entry.path().filename().string()),
                                    entry.path().filename().string(), error);
        ASSERT_TRUE(kind) << error;
        // insert reports false in second when the ID is already in the set, which catches two
        // files that claim the same kind.
        EXPECT_TRUE(ids.insert(kind->id).second) << "kind ID " << kind->id << " twice";
        EXPECT_FALSE(kind->poseGroups.empty());
        EXPECT_FALSE(kind->enemies.empty());
        // The depth-first walk has to reach as many pieces as the file lists; a piece cut off from
        // the root would make the walk shorter.
        EXPECT_EQ(kind->DepthFirstPieces().size(), kind->pieces.size()) << "a piece hangs loose";
        ranged += kind->fighter.ranged ? 1 : 0;
    }
    EXPECT_GE(ids.size(), 5u);
    EXPECT_GE(ranged, 1);
}

// Hand is listed last, at index 3, but hangs under Left at index 1, so it comes before Right at
// index 2. The siblings Left and Right keep their file order.
TEST(FigureKindReaderTest, DepthFirstOrderFollowsTheTreeNotTheFile) {
    std::string error;
    auto kind = ParseFigureKind(R"({
        "id": "T", "name": "T", "package": {"color": "#000000"},
        "fighter": {"power": 1, "attack": "melee"},
        "pieces": [
          {"name": "Root", "shapes": [{"name": "A", "shape": "box", "color": "#ffffff"}]},
          {"name": "Left", "parent": "Root", "shapes": [{"name": "B", "shape": "box", "color": "#ffffff"}]},
          {"name": "Right", "parent": "Root", "shapes": [{"name": "C", "shape": "box", "color": "#ffffff"}]},
          {"name": "Hand", "parent": "Left", "shapes": [{"name": "D", "shape": "box", "color": "#ffffff"}]}
        ],
        "poses": [[{"bones": {"Left": [0, 0, 10]}, "hold": [0, 0, 0], "goal": [0, 1, 0]}]],
        "enemies": [{"name": "E"}]
    })",
                                "t.json", error);
    ASSERT_TRUE(kind) << error;
    EXPECT_EQ(kind->DepthFirstPieces(), (std::vector<size_t>{0, 1, 3, 2}));
}

// Each case breaks one invariant of the shipped knight; the message names file and field.
TEST(FigureKindReaderTest, BrokenKindsAreRefusedWithFileAndField) {
    // edit is a plain function pointer, so the lambdas in the table cannot capture anything. field
    // is the path expected in the message, with indices counted from 0.
    struct Case {
        const char* what;
        void (*edit)(nlohmann::json&);
        const char* field;
    };
    // The edits address the knight's pieces and shapes by position and by name, for example Head
    // as a piece listed after pieces[1]. Reordering or renaming them in knight.json can change
    // which rule a case breaks.
    const Case cases[] = {
        {"kind ID with _", [](nlohmann::json& j) { j["id"] = "Sir_Knight"; }, "id"},
        {"kind ID missing", [](nlohmann::json& j) { j.erase("id"); }, "id"},
        {"no fighter", [](nlohmann::json& j) { j.erase("fighter"); }, "fighter"},
        {"power zero", [](nlohmann::json& j) { j["fighter"]["power"] = 0; }, "fighter.power"},
        {"unknown attack", [](nlohmann::json& j) { j["fighter"]["attack"] = "magic"; },
         "fighter.attack"},
        {"ranged without missile", [](nlohmann::json& j) { j["fighter"]["attack"] = "ranged"; },
         "fighter.missile"},
        {"paintable part left out of the fighter",
         [](nlohmann::json& j) {
             j["pieces"][1]["shapes"][0]["models"] = {"merging", "painting", "posing"};
         },
         "pieces[1].shapes[0].models"},
        {"unknown model name",
         [](nlohmann::json& j) {
             // A paintable shape may not be left out of the fighter, as the case above shows.
             // Turning paintable off leaves the unknown name as the fault to report.
             j["pieces"][1]["shapes"][0]["paintable"] = false;
             // The braces make a JSON array with one string, not a plain string, which is why the
             // expected path ends in models[0].
             j["pieces"][1]["shapes"][0]["models"] = {"battle"};
         },
         "pieces[1].shapes[0].models[0]"},
        {"parent after child", [](nlohmann::json& j) { j["pieces"][1]["parent"] = "Head"; },
         "pieces[1].parent"},
        {"second root", [](nlohmann::json& j) { j["pieces"][2].erase("parent"); },
         "pieces[2].parent"},
        {"shape name twice",
         [](nlohmann::json& j) { j["pieces"][2]["shapes"][0]["name"] = "LegL"; },
         "pieces[2].shapes[0].name"},
        {"bad shape", [](nlohmann::json& j) { j["pieces"][0]["shapes"][0]["shape"] = "torus"; },
         "pieces[0].shapes[0].shape"},
        {"bad colour", [](nlohmann::json& j) { j["pieces"][0]["shapes"][0]["color"] = "grey"; },
         "pieces[0].shapes[0].color"},
        {"pose of an unknown piece",
         [](nlohmann::json& j) {
             j["poses"][0][0]["bones"]["Tail"] = {0, 0, 0};
         },
         "poses[0][0].bones.Tail"},
        {"no pose", [](nlohmann::json& j) { j["poses"] = nlohmann::json::array(); }, "poses"},
        {"no enemy", [](nlohmann::json& j) { j.erase("enemies"); }, "enemies"},
        {"enemy colour of an unknown shape",
         [](nlohmann::json& j) { j["enemies"][0]["colors"]["Wings"] = "#000000"; },
         "enemies[0].colors.Wings"},
        {"nothing paintable",
         [](nlohmann::json& j) {
             // No single shape is at fault when all of them are unpaintable, so the message is
             // expected to name the whole list.
             for (auto& p : j["pieces"])
                 for (auto& s : p["shapes"]) s["paintable"] = false;
         },
         "pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly parsed knight, so one edit cannot carry over into the
        // next case.
        nlohmann::json j = nlohmann::json::parse(ContentFile("knight.json"));
        c.edit(j);
        std::string error;
        // The edited object is turned back into text because the reader takes text; the path
        // beside it is the name that the message must repeat.
        EXPECT_FALSE(ParseFigureKind(j.dump(), "figures/knight.json", error));
        EXPECT_NE(error.find("figures/knight.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    std::string error;
    // Text cut off in the middle is not valid JSON, so there is no field to name and the file name
    // alone is checked.
    EXPECT_FALSE(ParseFigureKind("{\"id\": ", "figures/cut.json", error));
    EXPECT_NE(error.find("figures/cut.json"), std::string::npos) << error;
}

}  // namespace
