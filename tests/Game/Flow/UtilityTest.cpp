/*
 * Tests the Utility helpers: the pop-in scale routine, the list shuffle and the short price text.
 * The routine tests need a loaded scene and a component to run on, and they advance time by whole
 * frames; the price tests are plain tables of amount and expected text and need no engine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Flow/Utility.h"
#include "Game/GameTestFixture.h"

namespace game_test {
namespace {

// Starts routines for the tests; any component would do.
class RoutineHost : public ff::Component {};

// Adds an empty panel with a RoutineHost to the loaded scene. The scene is loaded and has run one
// frame before the panel is created.
class UtilityTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        panel = engine().scene().CreateObject("Panel");
        host = panel->AddComponent<RoutineHost>();
    }
    ff::GameObject* panel = nullptr;
    RoutineHost* host = nullptr;
};

// The target size is the scale the panel has when the routine starts, here 2. The scale drops to
// zero before any frame runs, peaks at 2 * 1.1 = 2.2 after 15 frames of 1/60 s, then returns to 2.
// The settle's 0.1 s is 6 frames, so 7 leave one to spare.
TEST_F(UtilityTest, PopInGrowsPastTheSizeThenSettlesAndEndsTheRoutine) {
    panel->transform().SetLocalScale({2, 2, 2});
    ff::RoutineHandle pop = host->StartRoutine(Utility::DoScale(panel->transform(), 0.25f));
    EXPECT_EQ(panel->transform().localScale(), ff::Vector3::Zero());
    Frames(15);  // 0.25 s
    EXPECT_NEAR(panel->transform().localScale().x, 2.2f, 1e-3f);
    EXPECT_TRUE(pop.IsRunning());
    Frames(7);  // the settle takes 0.1 s
    EXPECT_NEAR(panel->transform().localScale().x, 2.0f, 1e-3f);
    Frames(1);
    EXPECT_FALSE(pop.IsRunning());
    EXPECT_EQ(pop.State(), ff::RoutineState::Finished);
}

// The second pop-in reads its target from the current scale, so the panel ends at the partly grown
// size and not at 1. Thirty frames outlast its 15 frames of growth and 6 of settling.
TEST_F(UtilityTest, PopInOverARunningPopInTakesThePartlyGrownSize) {
    host->StartRoutine(Utility::DoScale(panel->transform(), 0.25f));
    Frames(6);
    const float partly = panel->transform().localScale().x;
    ASSERT_GT(partly, 0.1f);
    ASSERT_LT(partly, 1.0f);
    host->StartRoutine(Utility::DoScale(panel->transform(), 0.25f));
    Frames(30);
    EXPECT_NEAR(panel->transform().localScale().x, partly, 1e-4f);
}

TEST_F(UtilityTest, ShuffleKeepsTheElementsAndTheInput) {
    EXPECT_TRUE(ListExtentions::Shuffle(std::vector<int>{}).empty());
    const std::vector<int> input{1, 2, 3, 4, 5, 6, 7};
    std::vector<int> shuffled = ListExtentions::Shuffle(input);
    EXPECT_EQ(input, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Sorting undoes the order, so equality with the input shows that no element was lost, doubled
    // or changed.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, input);
}

// Three elements have 3! = 6 orders, so each is expected 6000 / 6 = 1000 times. The spread of such
// a count is about 29, which puts the tolerance of 150 at roughly five times that.
TEST_F(UtilityTest, ShuffleMakesEveryOrderAboutEquallyLikely) {
    std::map<std::vector<int>, int> seen;
    constexpr int kRuns = 6000;
    for (int i = 0; i < kRuns; ++i) ++seen[ListExtentions::Shuffle(std::vector<int>{1, 2, 3})];
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_NEAR(count, kRuns / 6, 150) << order[0] << order[1] << order[2];
}

// Both sides of every row boundary of the format, the examples of the format, and the ends
// of the 64-bit range.
TEST(PriceTextTest, EveryRangeBoundaryOfTheFormat) {
    // A run of nines moves to the shorter or next form early: 9998 is 9.99K, 9999 is 9.9K, and
    // 999999 is already 0.99M. T is the largest unit, so bigger amounts just grow in front of it.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {-999, "-999"},
        {1000, "1.00K"},
        {1234, "1.23K"},
        {1999, "1.99K"},  // cut, never rounded
        {9998, "9.99K"},
        {9999, "9.9K"},
        {12345, "12.3K"},
        {150000, "150.0K"},
        {999998, "999.9K"},
        {999999, "0.99M"},
        {1234567, "1.23M"},
        {9999998, "9.99M"},
        {9999999, "9.9M"},
        {999999998, "999.9M"},
        {999999999, "0.99B"},
        {2147483647, "2.14B"},
        {9999999998, "9.99B"},
        {9999999999, "9.9B"},
        {999999999998, "999.9B"},
        {999999999999, "0.99T"},
        {9999999999998, "9.99T"},
        {9999999999999, "9.9T"},
        {1500000000000000, "1500.0T"},
        {INT64_MAX, "9223372.0T"},
        {-1500, "-1.50K"},
        {-9999, "-9.9K"},
        {-999999, "-0.99M"},  // the leading part is 0, the sign stays
        {-999999999, "-0.99B"},
        {-999999999999, "-0.99T"},
        {-2147483647 - 1, "-2.14B"},
        {INT64_MIN, "-9223372.0T"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Utility::ToPriceText(amount), text) << "amount " << amount;
}

// Rounding goes towards positive infinity before formatting: 999.01 becomes 1000 and prints 1.00K,
// while -1.5 becomes -1. Amounts beyond the 64-bit range print as its nearest end.
TEST(PriceTextTest, TheFloatFormRoundsUpFirst) {
    const std::pair<float, const char*> cases[] = {
        {0.2f, "1"},   {0.0f, "0"},     {-0.5f, "0"},          {999.01f, "1.00K"},
        {-1.5f, "-1"}, {149.6f, "150"}, {1e30f, "9223372.0T"}, {-1e30f, "-9223372.0T"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Utility::ToPriceText(amount), text) << "amount " << amount;
}

}  // namespace
}  // namespace game_test
