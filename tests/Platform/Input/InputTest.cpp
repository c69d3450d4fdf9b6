/*
 * Checks how injected mouse, touch and scripted events turn into per-frame touches, and how script
 * text is parsed. Events are injected first and show up only when the next sample is taken, so the
 * tests alternate between injecting and calling the fixture's frame helper, which samples and
 * prints the touches as text. The input state is static and is reset around each test.
 */
#include <gtest/gtest.h>

#include "Platform/Input/Input.h"

namespace ff {
namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    // Samples one frame and returns "phase@x,y" for every touch, in order.
    static std::vector<std::string> Frame() {
        // Each call uses up one input frame, so calling Frame() twice gives two successive frames,
        // not the same one twice.
        Input::Sample();
        std::vector<std::string> out;
        // The finger id comes first: finger 0 starting at (10, 20) gives "0Began@10,20". The casts
        // drop any fraction.
        for (const Touch& t : Input::Touches())
            out.push_back(std::to_string(t.fingerId) + TouchPhaseName(t.phase) + "@" +
                          std::to_string(static_cast<int>(t.position.x)) + "," +
                          std::to_string(static_cast<int>(t.position.y)));
        return out;
    }
    using Strings = std::vector<std::string>;
};

TEST_F(InputTest, MouseDragGoesThroughEveryPhaseWithDeltas) {
    Input::InjectMouseDown({10, 20});
    EXPECT_EQ(Frame(), Strings{"0Began@10,20"});
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
    EXPECT_EQ(Frame(), Strings{"0Stationary@10,20"});
    Input::InjectMouseMove({15, 20});
    Input::InjectMouseMove({18, 24});  // several moves in one frame add up
    EXPECT_EQ(Frame(), Strings{"0Moved@18,24"});
    // Measured from the last sampled position, not from the last move: (18 - 10, 24 - 20) = (8,
    // 4).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(8, 4));
    Input::InjectMouseUp({20, 24});
    EXPECT_EQ(Frame(), Strings{"0Ended@20,24"});
    // The up event carries its own position, so the ending frame still has a delta: 20 - 18 = 2 in
    // x.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(2, 0));
    EXPECT_EQ(Frame(), Strings{});
    EXPECT_EQ(Input::TouchCount(), 0);
    Input::InjectMouseMove({30, 40});  // hover: no touch, but the mouse position moves
    EXPECT_EQ(Frame(), Strings{});
    EXPECT_EQ(Input::MousePosition(), Vector2(30, 40));
}

TEST_F(InputTest, QuickTapsAreNeverLost) {
    struct Case {
        const char* what;
        std::vector<PointerAction> sameFrame;
        std::vector<Strings> frames;
    };
    using A = PointerAction;
    // Each inner list is one frame, and {} is a frame without touches. A touch shows at most one
    // phase per frame, so down and up injected together come out as Began, then Ended one frame
    // later.
    const Case cases[] = {
        {"down and up in one frame", {A::Down, A::Up}, {{"0Began@5,5"}, {"0Ended@5,5"}, {}}},
        {"down, up, down in one frame",
         {A::Down, A::Up, A::Down},
         {{"0Began@5,5"}, {"0Ended@5,5"}, {"0Began@5,5"}, {"0Stationary@5,5"}}},
        {"cancel right after down", {A::Down, A::Cancel}, {{"0Began@5,5"}, {"0Canceled@5,5"}, {}}},
        {"up without down", {A::Up}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        // The source's own pointer id 7 is reported as finger 0.
        for (A action : c.sameFrame) Input::InjectPointer(PointerSource::Touch, 7, action, {5, 5});
        for (const Strings& expected : c.frames) EXPECT_EQ(Frame(), expected);
    }
}

TEST_F(InputTest, FirstTouchStaysFirstAndFingersAndMouseNeverMerge) {
    Input::InjectTouch(100, PointerAction::Down, {1, 1});
    // Sampled on its own so that the first touch is already Stationary when the other two begin.
    Frame();
    Input::InjectTouch(200, PointerAction::Down, {2, 2});
    Input::InjectMouseDown({3, 3});
    EXPECT_EQ(Frame(), (Strings{"0Stationary@1,1", "1Began@2,2", "2Began@3,3"}));
    Input::InjectTouch(100, PointerAction::Up, {1, 1});
    EXPECT_EQ(Frame(), (Strings{"0Ended@1,1", "1Stationary@2,2", "2Stationary@3,3"}));
    EXPECT_EQ(Frame(), (Strings{"1Stationary@2,2", "2Stationary@3,3"}));
    // The freed finger id is handed out again.
    Input::InjectTouch(300, PointerAction::Down, {4, 4});
    // Touches are listed in the order they began, not by id, so the new finger 0 comes last.
    EXPECT_EQ(Frame(), (Strings{"1Stationary@2,2", "2Stationary@3,3", "0Began@4,4"}));
    Input::CancelAll();
    EXPECT_EQ(Frame(), (Strings{"1Canceled@2,2", "2Canceled@3,3", "0Canceled@4,4"}));
    EXPECT_EQ(Frame(), Strings{});
}

TEST_F(InputTest, ScriptPlaysItsStepsOnTheirFrames) {
    TouchScript script;
    // Frames count from 0. The drag covers (0, 0) to (20, 10) in two frames, 2 and 3, so frame 2
    // is halfway at (10, 5).
    script.Press(1, {0, 0}).Drag(1, 3, {0, 0}, {20, 10}).Release(4).Tap(6, {50, 50}, 1, 1);
    Input::PlayScript(script);
    std::vector<Strings> frames;
    for (int i = 0; i < 9; ++i) frames.push_back(Frame());
    EXPECT_EQ(frames, (std::vector<Strings>{{},
                                            {"0Began@0,0"},
                                            {"0Moved@10,5"},
                                            {"0Moved@20,10"},
                                            {"0Ended@20,10"},
                                            {},
                                            {"0Began@50,50"},
                                            {"0Ended@50,50"},
                                            {}}));
    EXPECT_FALSE(Input::IsScriptPlaying());
}

TEST_F(InputTest, ScriptTextParsesAndNamesTheBadLine) {
    TouchScript script;
    std::string error;
    ASSERT_TRUE(TouchScript::Parse("# drag\n0 press 1 2\n\n3 move 4 5\n5 release\n6 press 9 9 1\n",
                                   script, error))
        << error;
    // The comment and the blank line make no steps, so six lines of text give four.
    ASSERT_EQ(script.steps().size(), 4u);
    EXPECT_EQ(script.steps()[2].action, PointerAction::Up);
    EXPECT_EQ(script.steps()[2].position, Vector2(4, 5)) << "release where the finger was";
    // The optional last number of a press picks the finger.
    EXPECT_EQ(script.steps()[3].finger, 1);

    const std::pair<const char*, const char*> bad[] = {
        {"press 1 2", "line 1"},
        {"0 press 1", "line 1"},
        {"0 press 1 2\n1 jump", "line 2: unknown step 'jump'"},
        {"0 release x", "line 1: unexpected text 'x'"},
        {"-1 release", "line 1: frame must be 0 or more"},
    };
    for (auto [text, expected] : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TouchScript::Parse(text, script, error));
        // The expected text is only a part of the message. Lines are counted from 1.
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ff
