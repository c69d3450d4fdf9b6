// The window's event pump: SDL's top-left mouse and finger coordinates reach Input as
// bottom-left screen points, keyboard text reaches the focused field, and closing the window
// ends the run; a window in the background pauses the app. Skipped without a display (run under
// Xvfb to include it).
//
// The cases push events into a real window, and the X server may add its own (pointer motion,
// focus) when another test's window opens or closes on the same display. CTest runs every
// window test one at a time (RESOURCE_LOCK "display" in CMakeLists.txt); a new window test
// belongs in the same target, or takes the same lock.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/UI.h"
#include "Platform/Window/Window.h"

namespace ff {
namespace {

class WindowEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        EventSystem::Current().Reset();
        DesktopOptions options;
        options.installInput = true;
        options.window.width = 200;
        options.window.height = 300;
        runtime = DesktopRuntime::Start(engine, options);
        if (!runtime->IsWindowed()) GTEST_SKIP() << "no display";
        engine.Step();  // drain what the window system sent at start-up
    }
    void TearDown() override {
        runtime.reset();
        Input::Reset();
        EventSystem::Current().Reset();
    }
    static void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Events pumped at the end of one frame are the touches of the next.
    void TwoFrames() {
        engine.Step();
        engine.Step();
    }

    Engine engine;
    std::unique_ptr<DesktopRuntime> runtime;
};

TEST_F(WindowEventsTest, TheLeftButtonIsFingerZeroWithYFlipped) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 50, 100);
    TwoFrames();
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vector2{50, 200}));

    PushMouse(SDL_MOUSEBUTTONUP, 60, 110);
    TwoFrames();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{60, 190}));
}

TEST_F(WindowEventsTest, RealFingersPassThroughAndTheirMouseEchoesAreDropped) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    PushMouse(SDL_MOUSEBUTTONDOWN, 50, 150, SDL_TOUCH_MOUSEID);  // the same touch as a mouse
    TwoFrames();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{50, 150}));
}

TEST_F(WindowEventsTest, KeyboardTextGoesToTheFocusedField) {
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    GameObject* fieldObject = GameObject::Create("Field", canvasObject);
    fieldObject->AddComponent<RectTransform>()->Stretch();
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    field->ActivateInputField();

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Hi", sizeof text.text.text);
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    engine.Step();
    EXPECT_EQ(field->text(), "H");
}

TEST_F(WindowEventsTest, LosingTheFocusOrMinimisingPausesUntilTheWindowIsBackInFront) {
    std::vector<bool> changes;
    Connection watch =
        Application::PauseChanged().Subscribe([&](bool paused) { changes.push_back(paused); });
    auto push = [&](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        SDL_PushEvent(&e);
        engine.Step();
    };
    struct Step {
        SDL_WindowEventID event;
        bool paused;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_MINIMIZED, true},     // already paused: no second change
        {SDL_WINDOWEVENT_FOCUS_GAINED, true},  // still minimised
        {SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_HIDDEN, true},
        {SDL_WINDOWEVENT_SHOWN, false},
    };
    for (const Step& step : steps) {
        push(step.event);
        EXPECT_EQ(Application::IsPaused(), step.paused) << "after window event " << step.event;
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));

    push(SDL_WINDOWEVENT_FOCUS_LOST);
    runtime.reset();
    EXPECT_FALSE(Application::IsPaused()) << "a closed window leaves no pause behind";
}

TEST_F(WindowEventsTest, ClosingTheWindowEndsTheRun) {
    EXPECT_TRUE(runtime->IsRunning());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine.Step();
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(Application::IsQuitRequested());
}

}  // namespace
}  // namespace ff
