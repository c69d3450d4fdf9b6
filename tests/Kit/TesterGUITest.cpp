// The tester overlay: made only on the first remote outcome that switches it on, opened only
// by the corner sequence played as touches, and its buttons reach the facade's operations.

#include <string>
#include <vector>

#include "CloudBridges/ICrashReportService.h"
#include "Kit/KitFixture.h"
#include "Kit/TesterGUI.h"
#include "Platform/Input/Input.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/UI/UI.h"

namespace kit::test {
namespace {

// Keeps text keys, messages and exceptions as lines in the order they arrive. The other calls are
// ignored and leave no line.
class RecordingCrashReports final : public Orvane::CoreService, public Orvane::ICrashReportService {
  public:
    void SetCustomKey(std::string_view key, std::string_view value) override {
        lines.push_back("key " + std::string(key) + "=" + std::string(value));
    }
    void SetCustomKey(std::string_view, int32_t) override {}
    void SetCustomKey(std::string_view, float) override {}
    void SetCustomKey(std::string_view, bool) override {}
    void LogMessage(std::string_view message) override {
        lines.push_back("message " + std::string(message));
    }
    void SetUserId(std::string_view) override {}
    void LogException(const std::exception& exception) override {
        lines.push_back(std::string("exception ") + exception.what());
    }
    void SetCollectionEnabled(bool) override {}
    std::vector<std::string> lines;

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

// Adds touch input and UI events to the kit's engine, so that overlay tests act through the screen
// instead of calling the overlay's handlers.
class TesterGUITest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // Input and the event system are shared by the whole program, so touches left by an
        // earlier test are cleared before the new engine is hooked up.
        ff::Input::Reset();
        ff::EventSystem::Current().Reset();
        // The connections are kept because TearDown must undo them before the base class destroys
        // the engine.
        input = ff::Input::Install(*engine);
        events = ff::EventSystem::Install(*engine);
        ff::Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        input.Disconnect();
        events.Disconnect();
        ff::Input::Reset();
        ff::EventSystem::Current().Reset();
        KitTest::TearDown();
    }
    // Returns null when the overlay object was not made. A facade must exist, since its instance
    // is used unchecked.
    TesterGUI* Tester() {
        ff::GameObject* object = Velkit::Instance()->gameObject()->FindChild(TesterGUI::ObjectName);
        return object ? object->GetComponent<TesterGUI>() : nullptr;
    }
    // The delivery is the first remote outcome after the start, which is the one that decides
    // whether the overlay is made. No consent is given here, and the overlay is still expected.
    TesterGUI* StartWithTester() {
        InstallSdks();
        Velkit::StartVelkit();
        remote->Deliver({{"TESTER_GUI_ON", "TRUE"}});
        return Tester();
    }
    // Taps at the points, `gap` frames apart, and runs until the last tap is over.
    void TapAll(const std::vector<ff::Vector2>& points, int gap = 20) {
        ff::TouchScript script;
        // Tap i begins at frame i * gap: four taps with the default gap begin at frames 0, 20, 40
        // and 60.
        for (size_t i = 0; i < points.size(); ++i)
            script.Tap(static_cast<int>(i) * gap, points[i], 2);
        ff::Input::PlayScript(script);
        // Steps LastFrame() + 3 times, which leaves a few frames after the script for the last
        // release to be handled.
        for (int i = 0; i <= script.LastFrame() + 2; ++i) engine->Step();
    }
    // Taps the centre of the named button, so the press has to find its way through the event
    // system. A failed ASSERT here ends only this helper; the calling test goes on.
    void TapButton(const char* name) {
        ff::GameObject* object = Tester()->gameObject()->FindChild(TesterGUI::ScreenName);
        ASSERT_NE(object, nullptr);
        ff::GameObject* button = object->FindChild(name);
        ASSERT_NE(button, nullptr) << name;
        TapAll({button->GetComponent<ff::RectTransform>()->ScreenRect().center()});
    }

    ff::Connection input, events;
    // Corner points lie 40 pixels in from the edges of the 1080 x 1920 screen. y counts upwards,
    // so the top corners are at 1920 - 40 = 1880.
    static constexpr ff::Vector2 kTopLeft{40, 1880}, kTopRight{1040, 1880}, kBottomLeft{40, 40},
        kBottomRight{1040, 40}, kMiddle{540, 960};
};

// Only the first outcome decides. Every case ends with a delivery that says TRUE, so an overlay
// made from a later outcome would show up as a failure in the three negative cases.
TEST_F(TesterGUITest, MadeOnlyWhenTheFirstRemoteOutcomeSwitchesItOn) {
    struct Case {
        const char* name;
        bool failFirst;
        const char* value;  // null: the key is absent
        bool made;
    } cases[] = {
        {"switched on", false, "TRUE", true},
        {"lower case is not on", false, "true", false},
        {"key absent", false, nullptr, false},
        {"a failed fetch came first", true, "TRUE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so each case first undoes the previous
        // set-up. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        Velkit::StartVelkit();
        // Makes the failure the first outcome, so the two TRUE deliveries that follow come too
        // late.
        if (c.failFirst) remote->Fail();
        // The unrelated entry keeps the table from being empty when the key is left out, so the
        // fake still reports a loaded configuration.
        Orvane::RemoteConfigTable table{{"X", "1"}};
        if (c.value) table["TESTER_GUI_ON"] = c.value;
        remote->Deliver(table);
        remote->Deliver({{"TESTER_GUI_ON", "TRUE"}});  // later outcomes change nothing
        engine->Step();
        EXPECT_EQ(Tester() != nullptr, c.made);
        if (Tester()) {
            EXPECT_FALSE(Tester()->IsOpen()) << "hidden until unlocked";
        }
    }
}

// The cases pin down the matching rule. After left and a miss, a whole new sequence opens the
// screen; a second left counts as a new beginning. In left, right, middle, left, right the miss
// throws away the first two taps, and the two after it are not enough. With a gap of 100 frames
// the four taps spread over 300 frames, or 5 s, against 1 s at the usual gap.
TEST_F(TesterGUITest, OnlyTheCornerSequenceInTimeOpensTheScreen) {
    struct Case {
        const char* name;
        std::vector<ff::Vector2> taps;
        int gapFrames;
        bool opens;
    } cases[] = {
        {"left, right, left, right", {kTopLeft, kTopRight, kTopLeft, kTopRight}, 20, true},
        {"a miss, then the whole sequence",
         {kTopLeft, kMiddle, kTopLeft, kTopRight, kTopLeft, kTopRight},
         20,
         true},
        {"a repeated first corner starts again",
         {kTopLeft, kTopLeft, kTopRight, kTopLeft, kTopRight},
         20,
         true},
        {"a tap elsewhere in between",
         {kTopLeft, kTopRight, kMiddle, kTopLeft, kTopRight},
         20,
         false},
        {"the bottom corners", {kBottomLeft, kBottomRight, kBottomLeft, kBottomRight}, 20, false},
        {"one short", {kTopLeft, kTopRight, kTopLeft}, 20, false},
        {"too slow", {kTopLeft, kTopRight, kTopLeft, kTopRight}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TesterGUI* tester = StartWithTester();
        ASSERT_NE(tester, nullptr);
        TapAll(c.taps, c.gapFrames);
        EXPECT_EQ(tester->IsOpen(), c.opens);
    }
}

TEST_F(TesterGUITest, ButtonsShowAdsAndSendCrashReportsThroughTheFacade) {
    auto crash = std::make_shared<RecordingCrashReports>();
    // Registered before the facade starts, so the crash buttons have a service to reach.
    Orvane::Core::RegisterService(crash);
    GrantAll();
    TesterGUI* tester = StartWithTester();
    ASSERT_NE(tester, nullptr);
    // The interstitial has to be loaded before its button can show it, so the test waits here with
    // all consents granted.
    ASSERT_GT(RunUntil([] { return Velkit::IsInterstitialReady(TesterGUI::Placement); }, 30), 0);
    TapAll({kTopLeft, kTopRight, kTopLeft, kTopRight});
    ASSERT_TRUE(tester->IsOpen());

    TapButton("Show Interstitial Button");
    ASSERT_GT(RunUntil([] { return ff::sdk::TestAdOverlay::Current() != nullptr; }, 2), 0);
    EXPECT_EQ(ff::sdk::TestAdOverlay::Current()->kind(), ff::sdk::TestAdKind::Interstitial);
    // Nothing taps the ad: the test waits for it to end by itself, so that the next taps land on
    // the tester screen and not on the ad.
    ASSERT_GT(RunUntil([] { return ff::sdk::TestAdOverlay::Current() == nullptr; }, 30), 0);

    TapButton("Crash Message Button");
    TapButton("Crash Exception Button");
    // Compares just the last two lines, since other lines may have been recorded before the taps.
    // The size check avoids stepping back past the beginning when fewer than two exist.
    EXPECT_EQ(crash->lines.size() >= 2 ? std::vector(crash->lines.end() - 2, crash->lines.end())
                                       : crash->lines,
              (std::vector<std::string>{"message Tester overlay: test message",
                                        "exception Tester overlay: test exception"}));

    TapButton("Close Tester Button");
    EXPECT_FALSE(tester->IsOpen());
    // Closing must also leave the sequence ready to be played from its first corner again.
    TapAll({kTopLeft, kTopRight, kTopLeft, kTopRight});
    EXPECT_TRUE(tester->IsOpen()) << "the sequence opens it again";
}

}  // namespace
}  // namespace kit::test
