#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Net/NetTestSupport.h"
#include "promo_server/PromoServer.h"

namespace ff::android {
namespace {

// The desktop web view shows the picture of an image creative, or the first picture an HTML
// creative carries; anything it cannot read, or that points outside, shows nothing.
TEST(WebViewStandInTest, PicturesOfCreatives) {
    ff::testing::ScratchDir dir;
    ASSERT_TRUE(ff::tools::PromoServer::WriteCreatives(dir.path(),
                                                       ff::tools::PromoServer::DefaultCatalogue()));
    auto image = LoadCreativePicture(dir / "dragons.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 480);
    EXPECT_EQ(image->height(), 800);
    auto page = LoadCreativePicture(dir / "puzzles.html");
    ASSERT_TRUE(page) << "the page carries its picture as a data: address";
    EXPECT_EQ(page->width(), 480);

    std::ofstream(dir / "beside.html") << "<html><img src=\"dragons.png\"></html>";
    EXPECT_TRUE(LoadCreativePicture(dir / "beside.html"));
    for (const char* ref : {"../dragons.png", "/etc/passwd", "https://x.example/a.png"}) {
        std::ofstream(dir / "out.html") << "<html><img src=\"" << ref << "\"></html>";
        EXPECT_FALSE(LoadCreativePicture(dir / "out.html")) << ref;
    }
    std::ofstream(dir / "none.html") << "<html>no picture</html>";
    EXPECT_FALSE(LoadCreativePicture(dir / "none.html"));
    ff::testing::WriteBytes(dir / "broken.png", "not a png");
    EXPECT_FALSE(LoadCreativePicture(dir / "broken.png"));
    // Found by fuzzing: the decoder also reads PNM, and crashed on this 16-bit one.
    ff::testing::WriteBytes(dir / "pnm.png", "P6060\n496\n4965");
    EXPECT_FALSE(LoadCreativePicture(dir / "pnm.png"));
}

}  // namespace
}  // namespace ff::android
