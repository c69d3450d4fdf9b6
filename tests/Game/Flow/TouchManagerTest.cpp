#include <gtest/gtest.h>

#include <vector>

#include "Game/GameTestFixture.h"
#include "Platform/UI/Button.h"

namespace game_test {
namespace {

using TovinTools::TouchInput;
using TovinTools::TouchManager;
using Phase = TouchInput::TouchPhase;

struct Seen {
    char list;  // 'b' began, 'm' moved, 'e' ended, 't' OnTouch
    TouchInput touch;
};

class TouchManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        touch = TouchManager::Instance();
        began = touch->onTouchBegan.Subscribe([this](TouchInput t) { seen.push_back({'b', t}); });
        moved = touch->onTouchMoved.Subscribe([this](TouchInput t) { seen.push_back({'m', t}); });
        ended = touch->onTouchEnded.Subscribe([this](TouchInput t) { seen.push_back({'e', t}); });
        onTouch = touch->OnTouch.Subscribe([this] { seen.push_back({'t', {}}); });
    }
    std::string Lists() const {
        std::string s;
        for (const Seen& x : seen) s += x.list;
        return s;
    }
    ff::Vector2 World(ff::Vector2 screen) const {
        ff::Vector3 w = mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
        return {w.x, w.y};
    }

    TouchManager* touch = nullptr;
    std::vector<Seen> seen;
    ff::Connection began, moved, ended, onTouch;
};

TEST_F(TouchManagerTest, OneFingerIsReportedAsStartedMovedAndEnded) {
    ff::TouchScript script;
    script.Press(0, {100, 200}).MoveTo(1, {130, 180}).MoveTo(2, {130, 180}).Release(3);
    ff::Input::PlayScript(script);
    Frames(6);

    ASSERT_EQ(Lists(), "btmme");
    const TouchInput& start = seen[0].touch;
    EXPECT_EQ(start.Phase, Phase::Started);
    EXPECT_EQ(start.FirstScreenPosition, (ff::Vector2{100, 200}));
    EXPECT_EQ(start.ScreenPosition, (ff::Vector2{100, 200}));
    EXPECT_EQ(start.FirstWorldPosition, World({100, 200}));

    const TouchInput& move = seen[2].touch;
    EXPECT_EQ(move.Phase, Phase::Moved);
    EXPECT_EQ(move.DeltaScreenPosition, (ff::Vector2{30, -20}));
    EXPECT_EQ(move.ScreenPosition, (ff::Vector2{130, 180}));
    EXPECT_EQ(move.FirstScreenPosition, (ff::Vector2{100, 200}));
    EXPECT_EQ(move.WorldPosition, World({130, 180}));

    // A finger held still is a move with zero deltas.
    EXPECT_EQ(seen[3].touch.Phase, Phase::Moved);
    EXPECT_EQ(seen[3].touch.DeltaScreenPosition, (ff::Vector2{0, 0}));

    // The end keeps the last positions; with no touch the phase goes idle, values stay.
    EXPECT_EQ(seen[4].touch.Phase, Phase::Ended);
    EXPECT_EQ(seen[4].touch.ScreenPosition, (ff::Vector2{130, 180}));
    EXPECT_EQ(touch->_touch.Phase, Phase::NotActive);
    EXPECT_EQ(touch->_touch.ScreenPosition, (ff::Vector2{130, 180}));
}

TEST_F(TouchManagerTest, OnlyTheFirstFingerCounts) {
    ff::TouchScript script;
    script.Press(0, {100, 100}, 0).Press(1, {500, 500}, 1).MoveTo(2, {600, 600}, 1).Release(3, 1);
    ff::Input::PlayScript(script);
    Frames(5);
    for (const Seen& s : seen) {
        if (s.list == 't') continue;
        EXPECT_EQ(s.touch.ScreenPosition, (ff::Vector2{100, 100}));
    }
    EXPECT_EQ(Lists().substr(0, 2), "bt");
    EXPECT_EQ(Lists().find('e'), std::string::npos);  // the first finger is still down
}

TEST_F(TouchManagerTest, ClosedGateFreezesTheRecordAndHidesTheStart) {
    touch->isActive = false;  // the finger went down on a gating button
    ff::TouchScript script;
    script.Press(0, {300, 300}).MoveTo(1, {320, 300}).Release(3);
    ff::Input::PlayScript(script);
    Frames(2);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(touch->_touch.Phase, Phase::NotActive);
    touch->isActive = true;  // reopened before the finger lifts: the touch stays withheld
    Frames(3);
    EXPECT_EQ(Lists(), "");
    EXPECT_EQ(touch->_touch.FirstScreenPosition, (ff::Vector2{0, 0}));  // never started

    ff::TouchScript next;
    next.Tap(0, {50, 60});
    ff::Input::PlayScript(next);
    Frames(4);
    EXPECT_EQ(Lists(), "bte");
}

// A tap on a figure, then a tap on a gating button elsewhere: the button's touch must not end
// at the figure's place, or the scene would take it for a second tap on the figure.
TEST_F(TouchManagerTest, ATouchOnAGatingButtonNeverEndsAtThePreviousTouch) {
    ff::GameObject* gated = engine().scene().CreateObject("Gated");
    auto* gatedButton = gated->AddComponent<ff::Button>();
    gated->AddComponent<TovinTools::UIButtonTouchDisabler>();

    ff::TouchScript figure;
    figure.Tap(0, {200, 400});
    ff::Input::PlayScript(figure);
    Frames(4);
    ASSERT_EQ(Lists(), "bte");
    seen.clear();

    // As the event system reports it: the press before the dispatcher's Update, the release
    // too, so the gate is open again in the frame the platform reports the end.
    ff::TouchScript button;
    button.Press(0, {900, 900}).Release(2);
    ff::Input::PlayScript(button);
    gatedButton->HandlePointerDown();
    Frames(2);
    gatedButton->HandlePointerUp(true);
    Frames(3);
    EXPECT_EQ(Lists(), "");
}

TEST_F(TouchManagerTest, AGatingButtonClosesTheGateWhilePressedEvenWhenHiddenMeanwhile) {
    ff::GameObject* gated = engine().scene().CreateObject("Gated");
    auto* gatedButton = gated->AddComponent<ff::Button>();
    gated->AddComponent<TovinTools::UIButtonTouchDisabler>();
    auto* plainButton = engine().scene().CreateObject("Plain")->AddComponent<ff::Button>();

    plainButton->HandlePointerDown();
    EXPECT_TRUE(touch->isActive);  // only buttons that carry the gate close it
    plainButton->HandlePointerUp(true);

    gatedButton->HandlePointerDown();
    EXPECT_FALSE(touch->isActive);
    gated->SetActive(false);  // the panel went away under the finger
    gatedButton->HandlePointerUp(false);
    EXPECT_TRUE(touch->isActive);
}

TEST_F(TouchManagerTest, UnsubscribingEmptiesEveryListAndCopiesAreTheListenersOwn) {
    int otherStage = 0;
    touch->onTouchBegan.AddListener([&](TouchInput t) {
        ++otherStage;
        t.ScreenPosition = {-1, -1};  // a listener's copy only
    });
    ff::TouchScript script;
    script.Tap(0, {50, 60});
    ff::Input::PlayScript(script);
    Frames(3);
    EXPECT_EQ(otherStage, 1);
    EXPECT_EQ(touch->_touch.ScreenPosition, (ff::Vector2{50, 60}));

    touch->ClearTouchListeners();  // one stage leaves: every stage goes deaf
    seen.clear();
    ff::Input::PlayScript(script);
    Frames(3);
    EXPECT_EQ(otherStage, 1);
    EXPECT_EQ(Lists(), "t");  // OnTouch is not a touch list
}

}  // namespace
}  // namespace game_test
