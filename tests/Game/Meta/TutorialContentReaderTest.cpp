// The tutorial content: the shipped file reads with the first level's steps and a hand for
// every pointer the stages look for, and each kind of broken file is refused naming the field.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Game/Meta/TutorialContentReader.h"

namespace {

TEST(TutorialContentReaderTest, TheShippedFileLeadsTheFirstLevelAndNamesEveryPointer) {
    std::ifstream file(std::string(FF_TEST_CONTENT_DIR) + "/game/tutorial.json");
    // If the file can't be opened, this stays empty and the parser gets no content.
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto tutorial = ParseTutorialContent(text.str(), "game/tutorial.json", error);
    ASSERT_TRUE(tutorial) << error;
    // Strictly more, because the step at index kFirstLevelSteps, the first after that part, is
    // read below.
    EXPECT_GT(tutorial->steps.size(), size_t{TutorialDescription::kFirstLevelSteps});
    const TutorialPointers& p = tutorial->pointers;
    for (const std::string* name :
         {&p.merging, &p.painting, &p.posing, &p.fightPlacement, &p.fightAttack, &p.repairFirst01,
          &p.repairFirst02, &p.repairSecond, &p.cardHolderBlocker})
        EXPECT_FALSE(name->empty());
    // The step that starts the second level's part is saved, or a restart would lose it; no
    // first-level step is, since a restart there starts the level afresh.
    for (int i = 0; i < TutorialDescription::kFirstLevelSteps; ++i)
        EXPECT_FALSE(tutorial->steps[i].save) << "step " << i;
    EXPECT_TRUE(tutorial->steps[TutorialDescription::kFirstLevelSteps].save);
    std::set<TutorialHand> hands;
    for (const TutorialStepDescription& s : tutorial->steps) hands.insert(s.hand);
    // A set drops repeats, so five values stand for four moving hands and the value for none.
    EXPECT_EQ(hands.size(), 5u) << "every moving hand and steps without one";
}

TEST(TutorialContentReaderTest, BrokenFilesAreRefusedNamingTheField) {
    // Just enough empty steps to meet the minimum, so a case that appends them can fail only at
    // the hint or pointer it breaks.
    const std::string steps = [] {
        std::string s = R"("steps": [)";
        // The first step gets no comma before it: three steps would read {}, {}, {}.
        for (int i = 0; i < TutorialDescription::kFirstLevelSteps; ++i) s += i ? ", {}" : "{}";
        return s + "]";
    }();
    struct Case {
        const char* what;
        std::string text;
        const char* fault;  // part of the message
    };
    // The cases with a bad hand, delay or shown name hold a single step, too few for a valid file,
    // yet must be refused for that step's field. So the contents of the steps have to be checked
    // before their number; only a file whose one step is sound gets the message about the count.
    // Indexes in the expected paths start at 0, and of two hints with one name the later is
    // blamed, hints[1]. Text that isn't JSON has no field to name, so there the file's name is
    // expected.
    const Case cases[] = {
        {"too few steps", R"({"hints": [], "steps": [{}]})", "steps: holds 1 steps"},
        {"no steps", R"({"hints": []})", "steps"},
        {"an unknown kind",
         R"({"hints": [{"name": "A", "kind": "sparkle", "parent": "P"}], )" + steps + "}",
         "hints[0].kind"},
        {"a screen hint without a panel",
         R"({"hints": [{"name": "A", "kind": "arrow"}], )" + steps + "}", "hints[0].parent"},
        {"a text without words",
         R"({"hints": [{"name": "A", "kind": "text", "parent": "P"}], )" + steps + "}",
         "hints[0].text"},
        {"a text in the world",
         R"({"hints": [{"name": "A", "kind": "text", "world": true, "text": "x"}], )" + steps + "}",
         "hints[0].world"},
        {"a world position of two numbers",
         R"({"hints": [{"name": "A", "kind": "hand", "world": true, "position": [1, 2]}], )" +
             steps + "}",
         "hints[0].position"},
        {"a flat blocker",
         R"({"hints": [{"name": "A", "kind": "blocker", "parent": "P", "size": [0, 10]}], )" +
             steps + "}",
         "hints[0].size"},
        {"two hints of one name",
         R"({"hints": [{"name": "A", "kind": "arrow", "parent": "P"},
                      {"name": "A", "kind": "arrow", "parent": "P"}], )" +
             steps + "}",
         "hints[1].name"},
        {"a pointer to no hint", R"({"hints": [], "pointers": {"merging": "Hand"}, )" + steps + "}",
         "pointers.merging"},
        {"an unknown moving hand", R"({"hints": [], "steps": [{"hand": "juggling"}]})",
         "steps[0].hand"},
        {"a delay of an hour", R"({"hints": [], "steps": [{"showAfter": 3600}]})",
         "steps[0].showAfter"},
        {"an empty name to show", R"({"hints": [], "steps": [{"show": [""]}]})",
         "steps[0].show[0]"},
        {"not JSON", R"({"hints": )", "tutorial.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so a message left by an earlier one can't satisfy the check.
        std::string error;
        EXPECT_FALSE(ParseTutorialContent(c.text, "game/tutorial.json", error));
        // Only a part of the message is compared: its wording may change as long as the path of
        // the field stays in it. On a mismatch the whole message is printed.
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

}  // namespace
