// The showcase scene played headless through scripted touches: the mouse-as-finger paints and
// drags the part, and the button counts clicks, with the same wiring the window uses.

#include <gtest/gtest.h>

#include <algorithm>

#include "App/Scene/ShowcaseScene.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

namespace ff {
namespace {

// PaintedVertices counts every vertex whose colour differs from this one, so it has to equal the
// part's colour before any touch; otherwise the button test's expected count of 0 fails.
constexpr Color kUnpainted = Color::FromHex(0xF1FAEE);

class ShowcaseSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        EventSystem::Current().Reset();
        // Registration comes first because the load on the next line finds the scene by name.
        app::RegisterShowcaseScene();
        ASSERT_TRUE(SceneManager::LoadSceneNow(app::kShowcaseSceneName));
        engine.RunFrames(30);  // the part settles on the platform
        part = engine.scene().Find("Paintable Part");
        // A fatal failure in SetUp keeps the test body from running, so the tests use part without
        // a null check of their own.
        ASSERT_NE(part, nullptr);
    }
    void TearDown() override {
        Input::Reset();
        EventSystem::Current().Reset();
    }
    // Projects through the main camera as it stands at the call and drops the depth, leaving the
    // 2D point a touch script takes.
    Vector2 ScreenOf(Vector3 world) {
        Vector3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    size_t PaintedVertices() {
        const auto& colors = part->GetComponent<MeshRenderer>()->vertexColors();
        return std::count_if(colors.begin(), colors.end(),
                             [](Color c) { return !(c == kUnpainted); });
    }

    // Declared before the connections, so it is built first and, as members are destroyed in
    // reverse order, outlives them.
    Engine engine{EngineConfig{.seed = 3}};
    Connection input = Input::Install(engine);
    Connection ui = EventSystem::Install(engine);
    Connection physics = Physics::Install(engine);
    GameObject* part = nullptr;
};

TEST_F(ShowcaseSceneTest, DraggingThePartPaintsItWhereTouchedAndMovesIt) {
    // Copied by value before the drag, so the later check compares against where the part stood at
    // first.
    Vector3 start = part->transform().position();
    Vector2 from = ScreenOf(start);
    Vector2 to = from + Vector2{250, 0};
    TouchScript script;
    script.Press(0, from).Drag(0, 40, from, to).Release(60);
    Input::PlayScript(script);
    // Runs past the script's last entry, at 60, so the release is played before the checks.
    engine.RunFrames(70);

    size_t painted = PaintedVertices();
    EXPECT_GT(painted, 10u);
    EXPECT_LT(painted, part->GetComponent<MeshRenderer>()->vertexColors().size() / 2)
        << "a stroke, not a fill";
    EXPECT_GT(part->transform().position().x, start.x + 0.5f) << "dragged to the right";
    auto* status = engine.scene().Find("Status")->GetComponent<TextMesh>();
    EXPECT_EQ(status->text(), "Strokes: 1");
    // Other objects' colours are untouched.
    const auto& ranger =
        engine.scene().Find("Ranger")->GetComponent<MeshRenderer>()->vertexColors();
    // Rules out this one colour on the ranger, not every change to its vertices.
    EXPECT_TRUE(std::none_of(ranger.begin(), ranger.end(),
                             [](Color c) { return c == Color::FromHex(0xE84A5F); }));
}

TEST_F(ShowcaseSceneTest, TheButtonCountsClicksAndATouchOnItLeavesThePartAlone) {
    GameObject* button = engine.scene().Find("Click Button");
    Vector2 centre = button->GetComponent<RectTransform>()->ScreenRect().center();
    TouchScript script;
    script.Tap(0, centre, 2).Tap(5, centre, 2);
    Input::PlayScript(script);
    engine.RunFrames(10);
    Text* label = button->FindChild("Label")->GetComponent<Text>();
    EXPECT_EQ(label->text(), "Clicks: 2");
    EXPECT_EQ(PaintedVertices(), 0u);
}

}  // namespace
}  // namespace ff
