// The game's screens leave the bottom banner strip free: every button of the game scene, on
// every screen (hidden ones included), lies wholly above the strip and inside the screen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Platform/Sdk/TestAdOverlay.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenLayoutTest, NoButtonOfTheGameSitsUnderTheBannerStrip) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::string dataDir =
        (fs::temp_directory_path() / ("figforge-layout-" + std::to_string(::getpid()))).string();
    fs::remove_all(dataDir);
    {
        ProgramRun run(dataDir);
        ff::GameObject* canvas = run.engine().scene().Find("Canvas");
        ASSERT_NE(canvas, nullptr);
        const ff::Rect screen = canvas->GetComponent<ff::RectTransform>()->ScreenRect();
        const float strip = ff::sdk::TestBannerOverlay::Height * screen.height / 1920.0f;
        int checked = 0;
        for (ff::Button* button : canvas->GetComponentsInChildren<ff::Button>(true)) {
            const ff::Rect r = button->GetComponent<ff::RectTransform>()->ScreenRect();
            if (r.width <= 0 || r.height <= 0) continue;  // grows in when shown
            ++checked;
            const std::string& name = button->gameObject()->name();
            EXPECT_GE(r.y, screen.y + strip - 0.5f) << name << " reaches into the banner strip";
            EXPECT_LE(r.yMax(), screen.yMax() + 0.5f) << name << " sticks out at the top";
            EXPECT_GE(r.x, screen.x - 0.5f) << name;
            EXPECT_LE(r.xMax(), screen.xMax() + 0.5f) << name;
        }
        EXPECT_GT(checked, 10);  // the shop, crafting, fight, inventory and end screens
    }
    fs::remove_all(dataDir);
}

}  // namespace
