// Button presses through the widget model, and through the touch source the game uses.

#include "Platform/UI/UITestFixture.h"

namespace ff::test {
namespace {

// Fixture with one button and a single event list. Down, up and click all append to that list, so
// one comparison checks both which events came and in what order.
class ButtonTest : public UITest {
  protected:
    void SetUp() override {
        // The base set-up comes first because it creates the canvas that AddButton parents the
        // button to.
        UITest::SetUp();
        // At the default size of 200 x 100 canvas units and half a pixel per unit, the button
        // covers x 220 to 320 and y 455 to 505 of the window.
        button = AddButton("Play", {0, 0});
        clicks = button->onClick().Subscribe([this] { events.push_back("click"); });
        downs = button->onPointerDown().Subscribe([this] { events.push_back("down"); });
        ups = button->onPointerUp().Subscribe([this] { events.push_back("up"); });
    }
    void Press(Vector2 p) { EventSystem::Current().ProcessPointer(PointerEventKind::Down, p); }
    void Release(Vector2 p) { EventSystem::Current().ProcessPointer(PointerEventKind::Up, p); }

    Button* button = nullptr;
    std::vector<std::string> events;
    Connection clicks, downs, ups;
    // In window pixels, well clear of the button and over no other element.
    const Vector2 outside{10, 10};
};

TEST_F(ButtonTest, APressAndReleaseOnTheButtonIsOneClick) {
    Tap(CentreOf(button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(ButtonTest, OnlyAPressAndAReleaseOnTheSameButtonClick) {
    struct Case {
        const char* name;
        bool pressOn, releaseOn;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"slid off before release", true, false, {"down", "up"}},
        {"pressed elsewhere, released on it", false, true, {}},
        {"neither", false, false, {}},
    };
    for (const Case& c : cases) {
        // All cases share one button and one list, so the events of the case before must go first.
        events.clear();
        Press(c.pressOn ? CentreOf(button) : outside);
        // A release off the button still reports "up" to it, because the press began there. A
        // release on the button without a press reports nothing, not even "up".
        Release(c.releaseOn ? CentreOf(button) : outside);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(ButtonTest, ANonInteractableButtonReportsTouchesButNeverClicks) {
    button->SetInteractable(false);
    Tap(CentreOf(button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    // The tint is compared without an engine step in between, so it must follow SetInteractable
    // and the tap directly.
    EXPECT_EQ(button->targetGraphic()->DrawColor(), button->disabledColor);

    // Made interactable while held: the press began unclickable, so still no click.
    events.clear();
    Press(CentreOf(button));
    button->SetInteractable(true);
    Release(CentreOf(button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));

    // And turned off while held: the release does not click either.
    events.clear();
    Press(CentreOf(button));
    button->SetInteractable(false);
    Release(CentreOf(button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    button->SetInteractable(true);
    // Click() needs no pointer. The list still holds "down" and "up" from the last press, so only
    // its final entry is compared.
    button->Click();
    EXPECT_EQ(events.back(), "click");
}

TEST_F(ButtonTest, HiddenButtonsAndDisabledCanvasesTakeNoTouches) {
    button->gameObject()->SetActive(false);
    Tap(CentreOf(button));
    button->gameObject()->SetActive(true);
    // The button is active again by now, so the disabled canvas alone has to stop this tap.
    canvas->SetEnabled(false);
    Tap(CentreOf(button));
    canvas->SetEnabled(true);
    EXPECT_TRUE(events.empty());
    // Disabling the Button component leaves its object and Image active, so the touch still lands.
    // Deactivating the whole object above let nothing through.
    button->SetEnabled(false);
    Tap(CentreOf(button));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));  // pressed, but not clickable
}

TEST_F(ButtonTest, TheTopmostElementTakesTheTouch) {
    // A later sibling is drawn over the button; a later canvas over the whole first canvas.
    RectTransform* cover = AddRect("Cover", {0, 0}, {50, 50});
    // The cover has an Image but no Button. It shares the button's centre, so it takes the tap and
    // the touch does not fall through to the button below.
    cover->gameObject()->AddComponent<Image>();
    Tap(CentreOf(button));
    EXPECT_TRUE(events.empty());
    cover->gameObject()->GetComponent<Image>()->SetRaycastTarget(false);  // see-through for touches
    Tap(CentreOf(button));
    EXPECT_EQ(events.size(), 3u);

    GameObject* popupCanvas = GameObject::Create("Popup");
    popupCanvas->AddComponent<RectTransform>();
    auto* popup = popupCanvas->AddComponent<Canvas>();
    popup->SetSortingOrder(5);
    GameObject* dim = GameObject::Create("Dim", popupCanvas);
    // Stretching fills the popup canvas, so the dim image lies over the tap point wherever the
    // button is.
    dim->AddComponent<RectTransform>()->Stretch();
    dim->AddComponent<Image>();
    // The three events of the last tap must go, or the empty check below would fail.
    events.clear();
    Tap(CentreOf(button));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(EventSystem::Current().RaycastTop(CentreOf(button)), dim);
}

TEST_F(ButtonTest, ALabelOnTheButtonPassesTheTouchToIt) {
    // The label is a child of the button, unlike the cover in the test above, which is a sibling.
    // A touch that hits a child is handed up to the button; one that hits a sibling is not.
    RectTransform* label = AddRect("Label", {}, {}, button->gameObject());
    label->Stretch();
    label->gameObject()->AddComponent<Text>()->SetRaycastTarget(true);
    Tap(CentreOf(button));
    EXPECT_EQ(events.back(), "click");
}

TEST_F(ButtonTest, ClicksArriveThroughTheTouchSource) {
    auto input = Input::Install(engine);
    auto ui = EventSystem::Install(engine);
    Vector2 centre = CentreOf(button);
    TouchScript script;
    // The first tap stays on the button and clicks. The second press starts at frame 6, slides off
    // by frame 9 and is released at frame 10, so it adds only "down" and "up".
    script.Tap(1, centre, 2).Press(6, centre).Drag(6, 9, centre, outside).Release(10);
    Input::PlayScript(script);
    // Fourteen frames run past the last scripted one, frame 10.
    engine.RunFrames(14);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click", "down", "up"}));
}

TEST_F(ButtonTest, PointerOverUIFollowsTheFirstTouch) {
    auto input = Input::Install(engine);
    auto ui = EventSystem::Install(engine);
    TouchScript script;
    script.Press(0, CentreOf(button)).Drag(0, 3, CentreOf(button), outside).Release(5);
    Input::PlayScript(script);
    engine.Step();
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUI());
    // With the step above this makes four frames, 0 to 3, so the drag has reached its end. The
    // release waits until frame 5, so the answer follows a touch that is still held.
    engine.RunFrames(3);
    EXPECT_FALSE(EventSystem::Current().IsPointerOverUI());
    // Given a point, the query tests that point and not where the touch is.
    EXPECT_FALSE(EventSystem::Current().IsPointerOverUI(outside));
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUI(CentreOf(button)));
}

}  // namespace
}  // namespace ff::test
