/*
 * Checks that an outline component added beside a text finds that text by itself and, after one
 * frame, has given it its colour and a width chosen by the bold flag. The text is drawn once
 * before the component exists and once after, so the two draw lists can be compared for colours
 * and vertex count. An object with no text also runs a frame and must end with an invalid text
 * reference.
 */
#include <gtest/gtest.h>

#include <set>

#include "Game/GameTestFixture.h"
#include "Game/Meta/ChangeUITextOutlineColor.h"

namespace game_test {
namespace {

class ChangeUITextOutlineColorTest : public GameTest {};

// Distinct vertex colours in a draw list: glyphs, outline and underlay each add one.
std::set<uint32_t> ColoursDrawn(const ff::DrawList2D& list) {
    std::set<uint32_t> colours;
    for (const auto& v : list.vertices())
        colours.insert(uint32_t(v.r) << 24 | uint32_t(v.g) << 16 | uint32_t(v.b) << 8 | v.a);
    return colours;
}

TEST_F(ChangeUITextOutlineColorTest, SetsOutlineAndUnderlayAtStartAndTheTextDrawsThem) {
    struct Case {
        bool bold;
        float width;
    };
    const ff::Color red{1, 0, 0, 1};
    for (Case c : {Case{false, 0.2f}, Case{true, 0.25f}}) {
        SCOPED_TRACE(c.bold ? "bold" : "regular");
        ff::GameObject* object = engine().scene().CreateObject("Label");
        auto* text = object->AddComponent<ff::Text>();
        text->SetText("Power 120");
        // Drawn before the outline component is added, so this list is the baseline: the glyphs
        // alone, in one colour.
        ff::DrawList2D plain;
        text->Draw(plain, {0, 0, 400, 80}, 1.0f);

        auto* outline = object->AddComponent<ChangeUITextOutlineColor>();
        outline->OutlineColor = red;
        outline->Bold = c.bold;
        Frames(1);
        EXPECT_EQ(outline->text.Get(), text);
        EXPECT_EQ(text->outlineColor(), red);
        EXPECT_FLOAT_EQ(text->outlineWidth(), c.width);
        EXPECT_EQ(text->fontMaterial().GetColor("_UnderlayColor"), red);
        EXPECT_FLOAT_EQ(text->fontMaterial().GetFloat("_UnderlayDilate"), 0.2f);

        ff::DrawList2D outlined;
        text->Draw(outlined, {0, 0, 400, 80}, 1.0f);
        EXPECT_EQ(ColoursDrawn(plain).size(), 1u);
        EXPECT_EQ(ColoursDrawn(outlined).size(), 2u) << "glyphs plus the red outline and underlay";
        // Eight copies for the underlay and eight for the outline behind the glyphs.
        EXPECT_EQ(outlined.vertices().size(), plain.vertices().size() * 17);
    }
}

TEST_F(ChangeUITextOutlineColorTest, AnObjectWithoutTextIsLoggedNotACrash) {
    auto* outline =
        engine().scene().CreateObject("NoText")->AddComponent<ChangeUITextOutlineColor>();
    Frames(1);
    EXPECT_FALSE(outline->text.IsValid());
}

}  // namespace
}  // namespace game_test
