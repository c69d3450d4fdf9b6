// The crafting content: the shipped file reads with what the shop and the painting stage
// need, and each kind of broken file is refused with a message naming the field.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Game/Crafting/CraftingContentReader.h"

namespace {

// Feeds text to the crafting parser and looks at both outcomes: the content, which is empty on a
// refusal, and the message left in the error string. The shipped file is checked against general
// rules, not exact values, so its prices and names can change freely. The other tests use short
// inline texts, broken or pared down to the point under test.
TEST(CraftingContentReaderTest, TheShippedFileHasAVideoOnlyHolderAndSixColours) {
    std::ifstream file(std::string(FF_TEST_CONTENT_DIR) + "/game/crafting.json");
    std::stringstream text;
    // A file that cannot be opened leaves the text empty, which is not valid JSON, so the failure
    // shows at the ASSERT below.
    text << file.rdbuf();
    std::string error;
    auto crafting = ParseCraftingContent(text.str(), "game/crafting.json", error);
    ASSERT_TRUE(crafting) << error;
    ASSERT_GE(crafting->holders.size(), 3u);
    int videoOnly = 0, special = 0;
    for (const CardHolderDescription& h : crafting->holders) {
        videoOnly += h.rewardedOnly ? 1 : 0;
        special += h.vip ? 1 : 0;
        EXPECT_TRUE(h.rewardedOnly || h.price > 0) << h.name;
        // An empty list is valid for the parser, but the shipped file has to name its kinds to
        // pass here.
        EXPECT_GE(h.kinds.size(), 2u) << h.name << ": neighbours could repeat a kind";
    }
    EXPECT_GE(videoOnly, 1);
    EXPECT_GE(special, 1);
    EXPECT_GE(crafting->pots.size(), 6u);
}

TEST(CraftingContentReaderTest, BrokenFilesAreRefusedNamingTheField) {
    struct Case {
        const char* what;
        const char* text;
        const char* fault;  // part of the message
    };
    // A missing, a zero and a negative price must all be reported at the same field. For a
    // repeated name the second holder, index 1, is the one blamed.
    const Case cases[] = {
        {"no holders", R"({"holders": [], "pots": ["#ffffff"]})", "holders: is empty"},
        {"gold holder without a price", R"({"holders": [{"name": "A"}], "pots": ["#ffffff"]})",
         "holders[0].price"},
        {"zero price paid in gold",
         R"({"holders": [{"name": "A", "price": 0}], "pots": ["#ffffff"]})", "holders[0].price"},
        {"negative price", R"({"holders": [{"name": "A", "price": -5}], "pots": ["#ffffff"]})",
         "holders[0].price"},
        {"two holders of one name",
         R"({"holders": [{"name": "A", "price": 5}, {"name": "A", "price": 6}],
             "pots": ["#ffffff"]})",
         "holders[1].name"},
        {"too many packages",
         R"({"holders": [{"name": "A", "price": 5, "packageCount": 40}], "pots": ["#ffffff"]})",
         "holders[0].packageCount"},
        {"a colour that is not one", R"({"holders": [{"name": "A", "price": 5}], "pots": ["red"]})",
         "pots[0]"},
        {"no pots", R"({"holders": [{"name": "A", "price": 5}], "pots": []})", "pots: is empty"},
        {"not JSON", R"({"holders": )", "crafting.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a message from an earlier one cannot satisfy the search below.
        std::string error;
        auto crafting = ParseCraftingContent(c.text, "crafting.json", error);
        EXPECT_FALSE(crafting);
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(CraftingContentReaderTest, AVideoOnlyHolderNeedsNoPrice) {
    std::string error;
    auto crafting = ParseCraftingContent(
        R"({"holders": [{"name": "V", "rewardedOnly": true}], "pots": ["#ff0000"]})", "c.json",
        error);
    ASSERT_TRUE(crafting) << error;
    // A price left out reads as 0, which is accepted here because the holder is never paid for in
    // gold.
    EXPECT_EQ(crafting->holders[0].price, 0);
    EXPECT_TRUE(crafting->holders[0].kinds.empty());  // every shipped kind
    EXPECT_EQ(crafting->pots[0], ff::Color::FromHex(0xff0000));
}

}  // namespace
