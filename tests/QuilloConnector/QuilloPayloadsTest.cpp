/*
 * Checks four rules of the connector: how a service address and a path are joined, which hosts
 * count as placeholders, what a logged body may show, and which address a queue element yields for
 * an ad unit and width. Each test builds its own input in memory and shares nothing with the
 * others.
 */
#include <gtest/gtest.h>

#include "QuilloConnector/QuilloConfig.h"
#include "QuilloConnector/QuilloPayloads.h"

namespace Orvane::QuilloConnector {
namespace {

TEST(QuilloConfigTest, EndpointsHaveExactlyOneSlash) {
    // No, one and two trailing slashes on the base, each joined with a path with and without a
    // leading slash, must all give the same address.
    for (const char* base : {"https://s.example", "https://s.example/", "https://s.example//"}) {
        QuilloConfigNode node;
        node.serviceUrl = base;
        EXPECT_EQ(node.Endpoint("api/queue"), "https://s.example/api/queue") << base;
        EXPECT_EQ(node.Endpoint("/api/event"), "https://s.example/api/event") << base;
    }
}

TEST(QuilloConfigTest, OnlyReservedNamesThatNeverResolveArePlaceholders) {
    struct Case {
        const char* host;
        bool placeholder;
    };
    // A reserved name counts only as the whole last label: "example" and "a.invalid" match, while
    // "myexample" lacks the dot and "example.com" ends in another label.
    for (const Case& c : {Case{"crosspromo.figureforge.example", true},
                          {"example", true},
                          {"a.invalid", true},
                          {"127.0.0.1", false},
                          {"localhost", false},
                          {"example.com", false},
                          {"myexample", false},
                          {"promo.test", false},
                          {"", false}})
        EXPECT_EQ(IsPlaceholderHost(c.host), c.placeholder) << c.host;
}

TEST(QuilloConfigTest, LoggedBodiesHideTheDeviceIdentifiers) {
    QueuePayload payload{"6f1c2d1e-aaaa-bbbb-cccc-0123456789ab", "app", "DE", "de", {"banner"}};
    std::string logged = MaskedBody(payload.ToJson());
    EXPECT_EQ(logged.find("6f1c2d1e"), std::string::npos);
    EXPECT_NE(logged.find("\"appId\":\"app\""), std::string::npos);
}

TEST(QuilloPayloadsTest, BannersTakeTheAddressForTheSupportedWidth) {
    // The element has no "htmlUrl", which is why the interstitial below is refused and why its
    // reason must name that key.
    QueueElement element;
    element.appId = "a";
    element.assets = {{"standardBannerUrl", "https://c/s.png"},
                      {"ipadBannerUrl", "https://c/l.png"}};
    std::string why;
    // Width 320 takes the standard address and 728 the ipad one.
    auto narrow =
        ToWaterfallEntry(element, CrossPromotion::AdUnit::Banner, "https://c/b.html", 320, why);
    auto wide =
        ToWaterfallEntry(element, CrossPromotion::AdUnit::Banner, "https://c/b.html", 728, why);
    ASSERT_TRUE(narrow && wide);
    EXPECT_EQ(narrow->contentAssetsUrl.at("video"), "https://c/s.png");
    EXPECT_EQ(wide->creationId, "https://c/l.png");
    EXPECT_EQ(narrow->hostAssetUrl, "https://c/b.html");
    EXPECT_FALSE(ToWaterfallEntry(element, CrossPromotion::AdUnit::Interstitial, "", 320, why));
    EXPECT_NE(why.find("htmlUrl"), std::string::npos);
}

}  // namespace
}  // namespace Orvane::QuilloConnector
