// Swipes of the crafting stages at several frame rates and screen sizes. Flipping through the
// packages of a bought holder is judged by how far and how fast the finger went in shares of
// the screen width per second, and the front package follows the finger while dragged; the
// painting's turntable turns by how far the finger went, and tearing the package open goes by
// how long the finger moved, also when frames come faster than the finger's positions.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Platform/Engine/Application.h"

namespace {

struct Display {
    int fps;
    int width;
    int height;
};

void PrintTo(const Display& d, std::ostream* os) {
    *os << d.fps << " fps at " << d.width << "x" << d.height;
}

std::string NameOf(const testing::TestParamInfo<Display>& info) {
    return std::to_string(info.param.fps) + "fps_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

class CraftingSwipeTest : public game_test::GameTest, public testing::WithParamInterface<Display> {
  protected:
    CraftingSwipeTest() { frameSeconds = 1.0f / static_cast<float>(GetParam().fps); }

    void SetUp() override {
        GameTest::SetUp();
        ff::Screen::SetSize(GetParam().width, GetParam().height);
        LoadScene();
        Frames(1);
    }
    // A holder bought with gold, its packages ready to be flipped.
    void EnterPackageSelection() {
        shop = game()->FigurePackageShoppingManager.Get();
        ASSERT_FALSE(shop->CardHolders.empty());
        holder = shop->CardHolders.front().Get();
        DataManager::SetCurrency(holder->Price());
        shop->SelectedCardHolder = holder;
        shop->BuyPackageFromSelectedCardHolder(false);
        Seconds(1.0f);
        ASSERT_TRUE(shop->IsInPackageSelectingCase);
        ASSERT_NE(shop->SelectedFigurePackage.Get(), nullptr);
    }
    void TearDown() override {
        ff::Screen::SetSize(1080, 1920);
        GameTest::TearDown();
    }

    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * GetParam().fps))); }
    int FramesOf(float s) const {
        return std::max(1, static_cast<int>(std::lround(s * GetParam().fps)));
    }
    float Width() const { return static_cast<float>(GetParam().width); }
    ff::Vector2 ScreenOf(const FigurePackage& p) const {
        const ff::Vector3 at = ff::Camera::main()->WorldToScreenPoint(p.transform().position());
        return {at.x, at.y};
    }
    // From the front package, `travel` screen pixels in `seconds`, lifted while still moving.
    // Returns the package's screen x beside the finger's at the drag's half way.
    std::pair<float, float> Swipe(ff::Vector2 travel, float seconds) {
        const ff::Vector2 from = ScreenOf(*shop->SelectedFigurePackage);
        const int frames = FramesOf(seconds);
        ff::TouchScript script;
        script.Press(0, from).Drag(0, frames, from, from + travel).Release(frames + 1);
        ff::Input::PlayScript(script);
        const int half = frames / 2;
        Frames(half + 1);
        const float fingerX = from.x + travel.x * static_cast<float>(half) / frames;
        const float packageX = ScreenOf(*shop->SelectedFigurePackage).x;
        Frames(frames - half + 2);
        return {packageX, fingerX};
    }

    FigurePackageShoppingManager* shop = nullptr;
    CardHolder* holder = nullptr;
};

TEST_P(CraftingSwipeTest, ACalmDragOrAFlickFlipsAndTheFrontPackageFollowsTheFinger) {
    ASSERT_NO_FATAL_FAILURE(EnterPackageSelection());
    const struct {
        const char* what;
        float share;  // of the screen width, to the right
        float up;     // of the screen width
        float seconds;
        bool flips;
    } cases[] = {
        {"a calm drag across the package", 0.3f, 0.0f, 0.6f, true},
        {"a calm drag to the left", -0.3f, 0.05f, 0.6f, true},
        {"a quick flick", 0.15f, 0.0f, 0.067f, true},
        {"the same way slowly", 0.15f, 0.0f, 0.5f, false},
        {"a short nudge", 0.04f, 0.0f, 0.05f, false},
        {"mostly upwards", 0.15f, 0.3f, 0.3f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FigurePackage* front = shop->SelectedFigurePackage.Get();
        ASSERT_NE(front, nullptr);
        const auto [packageX, fingerX] = Swipe({c.share * Width(), c.up * Width()}, c.seconds);
        if (std::fabs(c.up) < 0.1f && c.seconds > 0.3f) {
            EXPECT_NEAR(packageX, fingerX, 0.02f * Width()) << "the package stays under the finger";
        }
        Seconds(0.8f);
        const FigurePackage* now = shop->SelectedFigurePackage.Get();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now != front, c.flips);
        if (!c.flips) {
            // Not taken: it is back in its place at the front.
            EXPECT_LT(ff::Vector3::Distance(now->transform().localPosition(), holder->LocalSlot(0)),
                      1e-3f);
        }
    }
}

TEST_P(CraftingSwipeTest, TheNextPackageCanBeFlippedWhileTheLastOneSlidesAway) {
    ASSERT_NO_FATAL_FAILURE(EnterPackageSelection());
    const FigurePackage* first = shop->SelectedFigurePackage.Get();
    Swipe({0.3f * Width(), 0}, 0.3f);
    const FigurePackage* second = shop->SelectedFigurePackage.Get();
    ASSERT_NE(second, nullptr) << "no package to flip until the last one has slid away";
    EXPECT_NE(second, first);
    Swipe({0.3f * Width(), 0}, 0.3f);
    EXPECT_NE(shop->SelectedFigurePackage.Get(), second);
    Seconds(1.0f);
    // Both went to the back in the order they were flipped.
    ASSERT_GE(holder->FigurePackages.size(), 3u);
    const size_t n = holder->FigurePackages.size();
    EXPECT_EQ(holder->FigurePackages[n - 2].Get(), first);
    EXPECT_EQ(holder->FigurePackages[n - 1].Get(), second);
    EXPECT_EQ(holder->FigurePackages.front().Get(), shop->SelectedFigurePackage.Get());
}

TEST_P(CraftingSwipeTest, TheTurntableTurnsByHowFarTheFingerWent) {
    DropPaintingGameplayManager* painting = game()->DropPaintingGameplayManager.Get();
    ff::GameObject* turntable = painting->FigureRotationGroup.Get();
    ASSERT_NE(turntable, nullptr);
    painting->Initialize();
    painting->IsFigureCanRotate = true;  // the rotate strip is held
    const ff::Quaternion before = turntable->transform().rotation();
    // A twentieth of the width along the top edge, where no pot stands, in a third of a second.
    const ff::Vector2 from{0.4f * Width(), 0.97f * GetParam().height};
    const int frames = FramesOf(1.0f / 3.0f);
    ff::TouchScript script;
    script.Press(0, from)
        .Drag(0, frames, from, from + ff::Vector2{0.05f * Width(), 0})
        .Release(frames + 1);
    ff::Input::PlayScript(script);
    Frames(frames + 3);
    ASSERT_FALSE(painting->IsColorSelected);
    // 50 degrees per reference pixel-frame: 54 pixels of the 1080-wide screen at 60 fps.
    EXPECT_NEAR(ff::Quaternion::Angle(before, turntable->transform().rotation()),
                50.0f * 54.0f / 60.0f, 0.5f);
}

TEST_P(CraftingSwipeTest, TheTearGoesAsFarForTheSameDragWhenFramesOutnumberTheFingersPositions) {
    ASSERT_NO_FATAL_FAILURE(EnterPackageSelection());
    shop->SelectFigurePackage();
    Seconds(2.0f);
    FigurePackageOpeningGameplayManager* opening =
        game()->FigurePackageOpeningGameplayManager.Get();
    ASSERT_GT(InitCount(1), 0);
    ASSERT_NE(opening->CurrentFigurePackage.Get(), nullptr);
    ff::Animator* animator = opening->CurrentFigurePackage->Animator.Get();
    ASSERT_NE(animator, nullptr);
    // A mouse reports at most 60 positions a second: at 120 frames a second every other
    // frame brings none, though the finger never stops.
    const int fps = GetParam().fps;
    const int every = std::max(1, fps / 60);
    const float seconds = 0.6f;
    const int frames = FramesOf(seconds);
    const ff::Vector2 from{0.2f * Width(), 0.5f * GetParam().height};
    const ff::Vector2 to = from + ff::Vector2{0.5f * Width(), 0};
    ff::TouchScript script;
    script.Press(0, from);
    for (int f = every; f <= frames; f += every)
        script.MoveTo(f, ff::Vector2::Lerp(from, to, static_cast<float>(f) / frames));
    script.Release(frames + 1);
    ff::Input::PlayScript(script);
    Frames(frames + 1);  // up to the last position, before the lift
    const ff::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
    ASSERT_GT(state.length, 0.0f);
    ASSERT_FALSE(opening->CurrentFigurePackage->IsOpened);
    // Half speed for as long as the finger moved, after its first movement chose the side.
    const float moved = seconds - static_cast<float>(every) / fps;
    EXPECT_NEAR(state.normalizedTime, 0.5f * moved / state.length, 0.75f / fps / state.length);
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndScreens, CraftingSwipeTest,
                         testing::Values(Display{30, 1080, 1920}, Display{60, 1080, 1920},
                                         Display{120, 1080, 1920}, Display{30, 540, 960},
                                         Display{60, 540, 960}, Display{120, 540, 960}),
                         NameOf);

}  // namespace
