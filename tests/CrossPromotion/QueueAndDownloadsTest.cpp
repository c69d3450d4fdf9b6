/*
 * Checks how promoted ads are ordered, fetched and offered, from the bare priority queue up to the
 * controller. In the fixture, waterfall entries go into the controller, the download manager asks
 * a fake assets service for their creatives, and each test ends those downloads by hand, so every
 * step between request and display is under its control. NextApp then shows which ad would be
 * handed out, and AdvanceQueue stands for an impression. The remaining tests cover the
 * installed-app filter, argument errors, the address policy and the web view ads.
 */
#include <gtest/gtest.h>

#include <set>

#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/FloatPriorityQueue.h"
#include "CrossPromotion/Transport.h"
#include "CrossPromotion/WebViewAdControllers.h"
#include "CrossPromotion/testing/FakeAssetsService.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Net/NetTestSupport.h"

namespace Orvane::CrossPromotion {
namespace {

using testing::FakeAssetsService;

// Lower numbers leave first. Starting from a=2, b=1, c=2, d=1, moving c to 1 places it behind b
// and d, which gives b, d, c, a.
TEST(FloatPriorityQueueTest, LowestFirstTiesInInsertionOrderAndChangedValuesRequeue) {
    FloatPriorityQueue<std::string> queue;
    for (auto [key, value] : {std::pair{"a", 2.0f}, {"b", 1.0f}, {"c", 2.0f}, {"d", 1.0f}})
        EXPECT_TRUE(queue.Push(key, value));
    // Had the new priority of 0 been taken, "a" would come out first instead of last.
    EXPECT_FALSE(queue.Push("a", 0.0f)) << "a waiting key keeps its place";
    EXPECT_TRUE(queue.ChangePriority("c", 1.0f));  // behind b and d, which had 1 first
    EXPECT_FALSE(queue.ChangePriority("zz", 1.0f));
    std::vector<std::string> order;
    while (auto key = queue.Pop()) order.push_back(*key);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "c", "a"}));
}

// The filter asks the device's package manager over the Java bridge; when that cannot be
// reached, an ad is shown rather than every ad hidden.
TEST(LocalAdFilterTest, AsksThePackageManagerAndShowsTheAdWhenItCannotBeAsked) {
    namespace names = ff::android::JavaNames;
    using ff::test::RecordingJavaBridge;
    auto bridge = std::make_shared<RecordingJavaBridge>();
    bridge->AnswerValue(std::string(names::ApplicationInfoClass),
                        std::string(names::GetPackageManager),
                        ff::android::JavaObjectRef(
                            RecordingJavaBridge::Object(std::string(names::PackageManagerClass))));
    // Only the one installed package has a launch intent; any other name gets an empty value, as
    // for an app that is not on the device.
    bridge->Script(std::string(names::PackageManagerClass),
                   std::string(names::GetLaunchIntentForPackage),
                   [](const ff::android::JavaArgs& args) -> ff::android::JavaValue {
                       if (args.size() == 1 &&
                           args[0] == ff::android::JavaValue{std::string("com.example.installed")})
                           return ff::android::JavaObjectRef(
                               RecordingJavaBridge::Object(std::string(names::IntentClass)));
                       return {};
                   });
    ff::android::Java::SetBridge(bridge);
    LocalAdFilter filter;
    auto args = [](const std::string& app) { return AdFilterArgs{app, app, {}, {}, app}; };
    // A launch intent means the app is already there, so its ad is held back.
    EXPECT_FALSE(filter.CanShowAd(args("com.example.installed")));
    EXPECT_TRUE(filter.CanShowAd(args("com.example.other")));
    // Two questions for two ads: each check asks the device itself.
    EXPECT_EQ(bridge->CallsOf(names::GetLaunchIntentForPackage).size(), 2u);

    auto unreachable = std::make_shared<RecordingJavaBridge>();
    // Without this class the package manager cannot be reached at all, so even the installed app's
    // ad is let through.
    unreachable->SetMissingClass(std::string(names::ApplicationInfoClass));
    ff::android::Java::SetBridge(unreachable);
    EXPECT_TRUE(filter.CanShowAd(args("com.example.installed")));
    // The bridge is global, so it is taken out again before other tests run.
    ff::android::Java::SetBridge(nullptr);
}

// Builds an entry for the "default" placement. An empty video leaves the content address out
// altogether, which is how a test makes an entry without a creative.
WaterfallEntry Entry(const std::string& app, const std::string& video,
                     const std::string& host = "") {
    WaterfallEntry e;
    e.internalId = app;
    e.targetPlacement = "default";
    e.displayName = app + " name";
    e.hostAssetUrl = host;
    if (!video.empty()) e.contentAssetsUrl["video"] = video;
    e.creationId = video;
    return e;
}

// Wires a real filter, download manager and controller to a fake assets service. Nothing finishes
// until the test calls Finish, unless the address is marked as cached.
class QueueFixture : public ::testing::Test {
  protected:
    void SetUp() override { Use(1); }
    // A download the test never finished holds the service through its callback.
    void TearDown() override { assets->pending.clear(); }
    // A controller whose ads need the creative only, fetched `inAdvance` ads ahead.
    void Use(int inAdvance, std::set<std::string> installed = {}) {
        // Replaces the Java lookup with a fixed set of names, so these tests need no bridge.
        filter = std::make_shared<LocalAdFilter>(
            [installed](const std::string& app) { return installed.count(app) != 0; });
        downloads = std::make_shared<AssetsDownloadManager>([this] { return assets; });
        // Failures have to reach the controller, or it would go on waiting for a creative that is
        // not coming.
        downloads->SetFailureListener(
            [this](const std::string&) { controller.OnDownloadFailed(); });
        // Tests that call Use again replace the setup made in SetUp, so they do it before handing
        // over any waterfall data.
        controller.SetContext({filter, downloads, {"default", inAdvance}});
    }
    // Gives "none" both when no ad is ready and when the ad is of another type.
    std::string NextApp() {
        auto ad =
            std::dynamic_pointer_cast<EmbeddedSquare>(controller.GetAdForPlacement("default"));
        return ad ? ad->CurrentlyDisplayedAdInfo().promotedAppId : "none";
    }

    // Must stay above assets, whose initializer already uses this folder's path.
    ff::testing::ScratchDir dir;
    std::shared_ptr<FakeAssetsService> assets = std::make_shared<FakeAssetsService>(dir.path());
    std::shared_ptr<LocalAdFilter> filter;
    std::shared_ptr<AssetsDownloadManager> downloads;
    EmbeddedSquareController controller;
};

TEST_F(QueueFixture, AdsWhoseFilesArriveLateAreOfferedFirstOnceReady) {
    Use(3);
    controller.SetWaterfallsData({Entry("a", "https://cdn.example/v1"),
                                  Entry("b", "https://cdn.example/v2"),
                                  Entry("c", "https://cdn.example/v3")});
    EXPECT_EQ(assets->started,
              (std::vector<std::string>{"https://cdn.example/v1", "https://cdn.example/v2",
                                        "https://cdn.example/v3"}));
    EXPECT_EQ(NextApp(), "none");
    // The second file arrives first, so "a" is passed over and noted as not ready. Once its own
    // file is there it goes ahead of "b", although "b" was shown before.
    assets->Finish("https://cdn.example/v2");
    EXPECT_EQ(NextApp(), "b") << "a is recorded as not ready on the way";
    assets->Finish("https://cdn.example/v1");
    EXPECT_EQ(NextApp(), "a");
    EXPECT_EQ(NextApp(), "b") << "handing out does not move the queue";
}

TEST_F(QueueFixture, OnlyTheFirstEligibleAdIsFetchedUntilAnImpressionMovesOn) {
    controller.SetWaterfallsData({Entry("a", "https://cdn.example/v1"),
                                  Entry("b", "https://cdn.example/v2"),
                                  Entry("c", "https://cdn.example/v3")});
    EXPECT_EQ(assets->started, std::vector<std::string>{"https://cdn.example/v1"});
    assets->Finish("https://cdn.example/v1");
    EXPECT_EQ(NextApp(), "a");
    // The impression of "a" opens room for exactly one more fetch, so v2 starts and v3 still
    // waits.
    controller.AdvanceQueue("default");
    EXPECT_EQ(assets->started,
              (std::vector<std::string>{"https://cdn.example/v1", "https://cdn.example/v2"}));
    assets->Finish("https://cdn.example/v2");
    EXPECT_EQ(NextApp(), "b");
    // An empty placement is a caller's mistake and throws; it is not treated as an empty queue.
    EXPECT_THROW(controller.AdvanceQueue(""), std::invalid_argument);
}

TEST_F(QueueFixture, AFailedCreativeDoesNotHoldUpTheAdsAfterIt) {
    controller.SetWaterfallsData(
        {Entry("a", "https://cdn.example/v1"), Entry("b", "https://cdn.example/v2")});
    // The false marks a failed download. The second fetch starts on that alone, with no impression
    // in between.
    assets->Finish("https://cdn.example/v1", false);
    EXPECT_EQ(assets->started,
              (std::vector<std::string>{"https://cdn.example/v1", "https://cdn.example/v2"}));
    assets->Finish("https://cdn.example/v2");
    EXPECT_EQ(NextApp(), "b");
    // Moving past "b" would bring the queue back to "a", whose creative failed, so "b" is offered
    // again.
    controller.AdvanceQueue("default");
    EXPECT_EQ(assets->started.size(), 2u) << "a failed address is not fetched again";
    EXPECT_EQ(NextApp(), "b");
}

TEST_F(QueueFixture, InstalledAppsAreNeitherFetchedNorShown) {
    // Marks "a" as installed; even with one ad in advance the fetch goes straight to "b", and "b"
    // keeps being offered as the only one left.
    Use(1, {"a"});
    controller.SetWaterfallsData(
        {Entry("a", "https://cdn.example/v1"), Entry("b", "https://cdn.example/v2")});
    EXPECT_EQ(assets->started, std::vector<std::string>{"https://cdn.example/v2"});
    assets->Finish("https://cdn.example/v2");
    EXPECT_EQ(NextApp(), "b");
    EXPECT_EQ(NextApp(), "b");
}

TEST_F(QueueFixture, SharedCreativeIsFetchedOnceAndReachesEveryAd) {
    Use(2);
    controller.SetWaterfallsData({Entry("a", "https://cdn.example/same"),
                                  Entry("b", "https://cdn.example/same"), Entry("c", "")});
    // Two ads want the same address but one download serves both, and each ends up with the same
    // local path.
    EXPECT_EQ(assets->started, std::vector<std::string>{"https://cdn.example/same"});
    assets->Finish("https://cdn.example/same");
    auto queue = controller.QueueSnapshot("default");
    ASSERT_EQ(queue.size(), 2u) << "an entry without a creative is left out";
    EXPECT_FALSE(queue[0].localContentAssetUrl.empty());
    EXPECT_EQ(queue[0].localContentAssetUrl, queue[1].localContentAssetUrl);
}

// The cache answers a known file inside the download call; the queues must not be locked then.
TEST_F(QueueFixture, CachedCreativesCompleteAtOnceWithoutDeadlock) {
    assets->cached["https://cdn.example/v1"] = true;
    controller.SetWaterfallsData({Entry("a", "https://cdn.example/v1")});
    // No Finish is called here: the ad is ready as soon as SetWaterfallsData returns.
    EXPECT_TRUE(controller.IsAdAvailableForPlacement("default"));
    EXPECT_EQ(NextApp(), "a");
}

// Five requests of equal priority fill the three slots with p1 to p3, while p4 and p5 wait.
TEST_F(QueueFixture, DownloadsRunThreeAtATimeAndRequeuedOnesMoveAhead) {
    for (const char* url :
         {"https://cdn.example/p1", "https://cdn.example/p2", "https://cdn.example/p3",
          "https://cdn.example/p4", "https://cdn.example/p5"})
        downloads->QueueAssetDownload(url, true, std::make_shared<AdData>(), 2.0f);
    EXPECT_EQ(assets->started,
              (std::vector<std::string>{"https://cdn.example/p1", "https://cdn.example/p2",
                                        "https://cdn.example/p3"}));
    EXPECT_TRUE(downloads->IsQueued("https://cdn.example/p4"));
    EXPECT_FALSE(downloads->IsQueued("https://cdn.example/p1"))
        << "running downloads are not waiting";
    auto late = std::make_shared<AdData>();
    // Asking again for a waiting address lowers its number from 2 to 1, so p5 overtakes p4 when p2
    // frees a slot.
    downloads->QueueAssetDownload("https://cdn.example/p5", true, late, 2.0f);
    EXPECT_EQ(downloads->WaitingPriority("https://cdn.example/p5"), 1.0f);
    assets->Finish("https://cdn.example/p2");
    EXPECT_EQ(assets->started.back(), "https://cdn.example/p5");
    assets->Finish("https://cdn.example/p5");
    // The later asker joined a download already queued and still gets the file's path.
    EXPECT_FALSE(late->localContentAssetUrl.empty());
    auto after = std::make_shared<AdData>();
    // The false sends the path to the host field and not the content field.
    downloads->QueueAssetDownload("https://cdn.example/p5", false, after, 2.0f);
    EXPECT_EQ(after->localHostAssetUrl, late->localContentAssetUrl)
        << "a finished file is handed over at once";
}

TEST(CrossPromoServiceTest, ArgumentErrors) {
    CrossPromoService service(std::make_shared<AllowAllAdFilter>());
    // A type that is no ad has no unit, which is reported as a bad argument, while an unknown unit
    // value is out of range.
    EXPECT_THROW((void)CrossPromoService::UnitOf<int>(), std::invalid_argument);
    EXPECT_THROW((void)service.GetAdUnitController(static_cast<AdUnit>(7)), std::out_of_range);
    EXPECT_EQ(CrossPromoService::UnitOf<Banner>(), AdUnit::Banner);
    EXPECT_EQ(service.GetAd<Interstitial>(), nullptr) << "not started";
    // Asking about an empty placement just answers no, unlike AdvanceQueue, which throws.
    EXPECT_FALSE(service.IsAdAvailable(AdUnit::Interstitial, ""));
}

TEST(TransportPolicyTest, HttpsAlwaysPlainHttpOnlyForLoopbackWhileTesting) {
    struct Case {
        const char* url;
        bool testing;
        bool allowed;
    } cases[] = {
        {"https://promo.example/api/queue", false, true},
        {"http://promo.example/api/queue", false, false},
        {"http://promo.example/api/queue", true, false},
        {"http://127.0.0.1:8471/api/queue", false, false},
        {"http://127.0.0.1:8471/api/queue", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:80/x", true, true},
        {"http://127.0.0.1.evil.example/x", true, false},
        {"http://user@127.0.0.1@evil.example/x", true, false},
        {"ftp://127.0.0.1/x", true, false},
        {"javascript:alert(1)", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        TransportPolicy policy{c.testing, ""};
        EXPECT_EQ(policy.Allows(c.url), c.allowed) << c.url << " testing=" << c.testing;
    }
}

// The path holds a quote and a backslash, and both must be escaped: a"b\c.png is written as
// a\"b\\c.png, or the page would receive broken JSON.
TEST(WebViewAdTest, DisplayContentsAreJsonWhateverThePath) {
    Interstitial ad("id", "/h.html", "/data/Temp/a\"b\\c.png", {});
    EXPECT_EQ(ad.DisplayContents(), R"({"$asset_path_0$":"/data/Temp/a\"b\\c.png"})");
    ad.Retire();
    // A retired ad can no longer be shown; trying it is a logic error.
    EXPECT_THROW(ad.Show(), std::logic_error);
}

TEST(WebViewAdTest, StoreWebPagesOpenInTheStoreAppOnlyForTheExactHost) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=a.b&r=x", "market://details?id=a.b&r=x"},
        {"https://play.google.com.evil.example/store?id=a",
         "https://play.google.com.evil.example/store?id=a"},
        {"https://example.com/?id=a", "https://example.com/?id=a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedirectAndOpenStoreClickTarget::StoreAppLink(c.in), c.out);
}

}  // namespace
}  // namespace Orvane::CrossPromotion
