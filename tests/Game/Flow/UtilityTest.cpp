#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Game/Flow/Utility.h"
#include "Game/GameTestFixture.h"

namespace game_test {
namespace {

// Starts routines for the tests; any component would do.
class RoutineHost : public ff::Component {};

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
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, input);
}

TEST_F(UtilityTest, ShuffleMakesEveryOrderAboutEquallyLikely) {
    std::map<std::vector<int>, int> seen;
    constexpr int kRuns = 6000;
    for (int i = 0; i < kRuns; ++i) ++seen[ListExtentions::Shuffle(std::vector<int>{1, 2, 3})];
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_NEAR(count, kRuns / 6, 150) << order[0] << order[1] << order[2];
}

}  // namespace
}  // namespace game_test
