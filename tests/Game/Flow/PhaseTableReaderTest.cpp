/*
 * Checks ParsePhaseTable against the phase table the game ships: the intact file must parse into
 * six phases, while damaged copies must give no table and fill the error text. Damage is done
 * either on the parsed JSON, where fragments of the message are looked for, or on the raw text,
 * where the whole message with its line and column is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Game/Flow/PhaseTableReader.h"

namespace {

// A file that can't be opened yields an empty string, not an error, so a wrong content directory
// shows up as a failed parse in the caller.
std::string ShippedTable() {
    std::ifstream file(std::string(FF_TEST_CONTENT_DIR) + "/game/phases.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PhaseTableReaderTest, TheShippedTableHoldsSixPhasesWithTheirStages) {
    std::string error;
    auto table = ParsePhaseTable(ShippedTable(), "phases.json", error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->phases.size(), 6u);
    EXPECT_EQ(table->startPhase, 0);
    const char* stages[] = {"FigurePackageShoppingManager", "FigurePackageOpeningGameplayManager",
                            "DropPaintingGameplayManager",  "FigurePosingGameplayManager",
                            "FightGameplayManager",         "InventorySceneManager"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table->phases[i].stage, stages[i]);
}

// Each case breaks one thing of the shipped table; the message must name where.
TEST(PhaseTableReaderTest, BrokenTablesAreRefusedWithTheirPlace) {
    struct Case {
        const char* what;
        void (*edit)(nlohmann::json&);
        const char* inMessage;
    };
    const Case cases[] = {
        {"five phases", [](nlohmann::json& j) { j["phases"].erase(5); }, "exactly 6"},
        {"no phases", [](nlohmann::json& j) { j.erase("phases"); }, "phases: missing"},
        {"fov missing", [](nlohmann::json& j) { j["phases"][2].erase("cameraFov"); }, "phases[2]"},
        {"fov too wide", [](nlohmann::json& j) { j["phases"][1]["cameraFov"] = 500; }, "cameraFov"},
        {"negative delay", [](nlohmann::json& j) { j["phases"][3]["delay"] = -1; }, "phases[3]"},
        {"delay as text", [](nlohmann::json& j) { j["phases"][3]["delay"] = "1"; },
         "phases[3].delay: expected a number from 0 to 3600, got \"1\""},
        {"unknown anchor", [](nlohmann::json& j) { j["phases"][4]["cameraAnchor"] = "Nowhere"; },
         "Nowhere"},
        {"object not named",
         [](nlohmann::json& j) { j["phases"][0]["sceneObjects"][0].erase("object"); },
         "phases[0].sceneObjects[0]"},
        {"flag as number", [](nlohmann::json& j) { j["phases"][0]["showMainCurrencyGroup"] = 1; },
         "true or false"},
        {"start phase 6", [](nlohmann::json& j) { j["startPhase"] = 6; }, "startPhase"},
        {"bad shape", [](nlohmann::json& j) { j["props"][0]["shape"] = "torus"; }, "torus"},
        {"bad colour", [](nlohmann::json& j) { j["props"][0]["color"] = "red"; }, "props[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed afresh for each case so edits don't pile up. dump() writes everything on one
        // line, so positions no longer match the shipped file and only the file name and inMessage
        // are checked.
        nlohmann::json j = nlohmann::json::parse(ShippedTable());
        c.edit(j);
        std::string error;
        EXPECT_FALSE(ParsePhaseTable(j.dump(), "phases.json", error));
        EXPECT_NE(error.find("phases.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    }
}

// A designer finds the fault by its line and column in the file as written.
TEST(PhaseTableReaderTest, TheMessagePointsAtTheLineAndColumnOfTheFault) {
    std::string text = ShippedTable();
    // Must match the file's spacing exactly, and its first occurrence must lie in phases[1], the
    // place the expected message names.
    const std::string field = "\"cameraFov\": 55";
    const size_t at = text.find(field);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, field.size(), "\"cameraFov\": \"wide\"");
    const size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
    // The distance from the preceding newline is the 1-based column of the key's opening quote;
    // the field's length less the two digits of 55 leads on to the value. A key at column 7 gives
    // 7 + 15 - 2 = 20, the opening quote of "wide".
    const size_t column = at - text.rfind('\n', at) + field.size() - 2;
    std::string error;
    EXPECT_FALSE(ParsePhaseTable(text, "game/phases.json", error));
    EXPECT_EQ(error, "game/phases.json:" + std::to_string(line) + ":" + std::to_string(column) +
                         ": phases[1].cameraFov: expected a number from 1 to 179, got \"wide\"");
}

TEST(PhaseTableReaderTest, TextThatIsNoJsonObjectIsRefused) {
    // The last text is a valid object whose phases entry has the wrong type; the others are empty,
    // cut off, or not an object at the top.
    for (const char* text : {"", "{", "[1, 2]", "null", "{\"phases\": 3}"}) {
        std::string error;
        EXPECT_FALSE(ParsePhaseTable(text, "phases.json", error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
