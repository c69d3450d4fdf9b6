// Flipping through the packages of a bought holder: a swipe is judged by how far and how fast
// the finger went in shares of the screen width per second, so it counts the same at every
// frame rate and screen size, and the front package follows the finger while it is dragged.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

std::string NameOf(const testing::TestParamInfo<Display>& info) {
    return std::to_string(info.param.fps) + "fps_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

class PackageSwipeTest : public game_test::GameTest, public testing::WithParamInterface<Display> {
  protected:
    PackageSwipeTest() { frameSeconds = 1.0f / static_cast<float>(GetParam().fps); }

    void SetUp() override {
        GameTest::SetUp();
        ff::Screen::SetSize(GetParam().width, GetParam().height);
        LoadScene();
        Frames(1);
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

TEST_P(PackageSwipeTest, ACalmDragOrAFlickFlipsAndTheFrontPackageFollowsTheFinger) {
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

INSTANTIATE_TEST_SUITE_P(FrameRatesAndScreens, PackageSwipeTest,
                         testing::Values(Display{30, 1080, 1920}, Display{60, 1080, 1920},
                                         Display{120, 1080, 1920}, Display{30, 540, 960},
                                         Display{60, 540, 960}, Display{120, 540, 960}),
                         NameOf);

}  // namespace
