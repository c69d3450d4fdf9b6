/*
 * Checks the analytics events that EventManager's static methods send. RecordingAnalytics stands
 * in for the analytics service and appends what it receives to the fixture's list, so a test calls
 * a method and then reads the list. SetUp shuts the core down, which leaves no service until a
 * test calls Use.
 */
#include "Game/Fenmoor/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Game/RecordingAnalytics.h"

namespace game_test {
namespace {

class EventManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { Orvane::Core::ShutDown(true); }
    void TearDown() override { RecordingAnalytics::Remove(); }
    std::vector<RecordedEvent> events;
};

TEST_F(EventManagerTest, EachEventCarriesExactlyItsOneTypedParameter) {
    using Fenmoor::EventManager;
    struct Case {
        std::function<void()> send;
        const char* name;
        Orvane::AnalyticsParameters parameters;
    };
    const Case cases[] = {
        {[] { EventManager::LevelStartEvent(0); }, "level_start", {{"level_id", int32_t{0}}}},
        {[] { EventManager::LevelCompleteEvent(12); },
         "level_complete",
         {{"level_id", int32_t{12}}}},
        {[] { EventManager::LevelFailEvent(3); }, "level_fail", {{"level_id", int32_t{3}}}},
        {[] { EventManager::MakerStartEvent("robot"); },
         "maker_start",
         {{"maker_name", std::string("robot")}}},
        {[] { EventManager::MakerCompleteEvent(""); },
         "maker_complete",
         {{"maker_name", std::string()}}},
    };
    RecordingAnalytics::Use(&events);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below covers this call alone.
        events.clear();
        c.send();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.name);
        // The whole parameter set is compared, so an extra parameter or a wrong type fails. Level
        // 0 and the empty name show that such values are sent and not left out.
        EXPECT_EQ(events[0].parameters, c.parameters);
    }
}

TEST_F(EventManagerTest, WithoutTheAnalyticsServiceEventsAreDroppedAndNotKeptForLater) {
    // Level 4 is sent before a service exists. It must not turn up when the recorder is installed,
    // nor ahead of level 5.
    Fenmoor::EventManager::LevelStartEvent(4);
    RecordingAnalytics::Use(&events);
    EXPECT_TRUE(events.empty());
    Fenmoor::EventManager::LevelStartEvent(5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Int("level_id"), 5);
}

}  // namespace
}  // namespace game_test
