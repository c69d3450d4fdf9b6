// House ads in the real program: the framework starts the cross-promotion service with the
// other services, and the kit's mechanisms consult it. Without a reachable server every request
// is served by mediation at once; with the test server the house ads take their turns.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "App/HouseAds.h"
#include "App/Program.h"
#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Kit/Velkit.h"
#include "KitLaunch.h"
#include "Platform/Android/Android.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Net/Http.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "promo_server/PromoServer.h"

namespace {

namespace fs = std::filesystem;
namespace CP = Orvane::CrossPromotion;
using ff::android::WebViewAdFormat;
using ff::android::WebViewAdOverlay;

class HouseAdsE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = fs::temp_directory_path() /
                ("ff_house_ads_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        fs::create_directories(data_ / "served");
    }
    void TearDown() override {
        kit_launch::Stop(program_);
        ff::net::HttpClient::Shared().CloseIdleConnections();
        server.Stop();
        std::error_code ignored;
        fs::remove_all(data_, ignored);
    }

    // Starts the program on the house-ad server at `url` and runs until the kit's ads are up.
    void Launch(const std::string& url, const std::string& interval,
                const std::string& bannerInterval = "0") {
        ff::app::SetPromoServerUrl(url);
        program_ = kit_launch::Start(data_,
                                     {{"QuilloInterstitialInterval", interval},
                                      {"QuilloRewardedInterval", interval},
                                      {"QuilloBannerInterval", bannerInterval}},
                                     5);
        ASSERT_TRUE(program_);
        ASSERT_TRUE(RunUntil([] { return kit::Velkit::InitializationComplete(); }, 30));
        ASSERT_TRUE(RunUntil([] { return kit::Velkit::IsInterstitialReady("x"); }, 10));
        program_->engine().RunFrames(60);  // the mediated ads have loaded
    }
    // Frames until `done`, within `seconds` of real time: downloads take real time.
    template <class F>
    bool RunUntil(F done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            program_->engine().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static bool RunUntilIdle(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (ff::net::HttpClient::Shared().ActiveCount() != 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ff::net::HttpClient::Shared().ActiveCount() == 0;
    }
    bool HouseAdReady() {
        auto service = Orvane::Core::GetService<CP::CrossPromoService>();
        return service && service->IsAdAvailable(CP::AdUnit::Interstitial);
    }

    // Asks for an interstitial and tells which kind came up, then closes it.
    std::string ShowInterstitial() {
        kit::Velkit::ShowInterstitial("x");
        program_->engine().RunFrames(2);
        std::string kind = "none";
        if (ff::sdk::TestAdOverlay::Current()) {
            kind = "mediated";
            RunUntil([] { return ff::sdk::TestAdOverlay::Current() == nullptr; }, 5);
        } else if (auto* house = WebViewAdOverlay::Current(WebViewAdFormat::Interstitial)) {
            kind = "house";
            house->PressClose();
            RunUntil([] { return !WebViewAdOverlay::Current(WebViewAdFormat::Interstitial); }, 5);
        }
        program_->engine().RunFrames(60);  // the mediated ad reloads meanwhile
        return kind;
    }

    fs::path data_;
    std::unique_ptr<ff::app::Program> program_;
    ff::tools::PromoServer server;
};

TEST_F(HouseAdsE2ETest, WithoutAReachableServerEveryRequestIsMediatedAtOnce) {
    enum class Server { Shipped, Refusing, Serving };
    struct Case {
        const char* name;
        Server server;
        ff::tools::PromoServerDef def;
    };
    ff::tools::PromoServerDef silent, failing;
    silent.silentQueue = true;
    failing.queueStatus = 500;
    for (Case c : {Case{"shipped placeholder address", Server::Shipped, {}},
                   Case{"refused", Server::Refusing, {}}, Case{"silent", Server::Serving, silent},
                   Case{"server errors", Server::Serving, failing}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string url;
        if (c.server != Server::Shipped) {
            c.def.root = (data_ / "served").string();
            ASSERT_TRUE(server.Start(c.def));
            url = server.Url("/");
        }
        if (c.server == Server::Refusing) server.Stop();
        // Every interstitial would be a house ad, were there one.
        Launch(url, "1");
        for (int request = 0; request < 3; ++request) {
            kit::Velkit::ShowInterstitial("x");
            EXPECT_NE(ff::sdk::TestAdOverlay::Current(), nullptr)
                << "request " << request << ": the mediated ad is up in the same frame";
            RunUntil([] { return ff::sdk::TestAdOverlay::Current() == nullptr; }, 5);
            ASSERT_TRUE(RunUntil([] { return kit::Velkit::IsInterstitialReady("x"); }, 10));
        }
        EXPECT_FALSE(HouseAdReady());
        // Stopping the program leaves no request behind, not even one the server never answers.
        program_.reset();
        EXPECT_TRUE(RunUntilIdle(2.0))
            << ff::net::HttpClient::Shared().ActiveCount() << " requests still open";
    }
}

TEST_F(HouseAdsE2ETest, HouseAdsFromTheServerTakeEverySecondTurn) {
    ff::tools::PromoServerDef def;
    def.root = (data_ / "served").string();
    ASSERT_TRUE(server.Start(def));
    Launch(server.Url("/"), "2");
    std::vector<std::string> kinds;
    for (int turn = 0; turn < 4; ++turn) {
        // The next house ad's files come in after the last one's impression.
        if (turn % 2 == 1) {
            EXPECT_TRUE(RunUntil([&] { return HouseAdReady(); }, 20));
        }
        kinds.push_back(ShowInterstitial());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"mediated", "house", "mediated", "house"}));
    // Impressions go out in the background: the last one may still be on its way.
    auto impressions = [&] {
        ff::tools::PromoRequestLog log = server.Log();
        return log.eventBodies.size() + log.impressionCalls.size();
    };
    RunUntil([&] { return impressions() >= 2; }, 5);
    program_->engine().RunFrames(30);
    EXPECT_EQ(impressions(), 2u) << "one impression per house ad shown";
}

// The platform reports a rewarded house ad through a listener called on its own thread; the
// outcome must still reach the game on the main thread, where the mechanism's routines and the
// game's callbacks run.
TEST_F(HouseAdsE2ETest, AHouseRewardedAdReportsItsOutcomeOnTheMainThread) {
    ff::tools::PromoServerDef def;
    def.root = (data_ / "served").string();
    ASSERT_TRUE(server.Start(def));
    Launch(server.Url("/"), "1");
    struct Seen {
        int displayed = 0, success = 0, other = 0, offMainThread = 0;
    } seen;
    auto count = [&seen](int Seen::*field) {
        return [&seen, field] {
            ++(seen.*field);
            if (!ff::MainThread::IsMainThread()) ++seen.offMainThread;
        };
    };
    std::vector<ff::Connection> connections;
    connections.push_back(kit::Velkit::VideoDisplayEvent().Subscribe(count(&Seen::displayed)));
    connections.push_back(kit::Velkit::VideoSuccessEvent().Subscribe(count(&Seen::success)));
    connections.push_back(kit::Velkit::VideoCancelEvent().Subscribe(count(&Seen::other)));
    connections.push_back(kit::Velkit::VideoFailEvent().Subscribe(count(&Seen::other)));
    for (int view = 1; view <= 2; ++view) {
        SCOPED_TRACE(view);
        ASSERT_TRUE(RunUntil(
            [] {
                auto service = Orvane::Core::GetService<CP::CrossPromoService>();
                return service && service->IsAdAvailable(CP::AdUnit::Rewarded);
            },
            20));
        kit::Velkit::ShowRewarded("x");
        ASSERT_TRUE(
            RunUntil([] { return WebViewAdOverlay::Current(WebViewAdFormat::Rewarded); }, 5))
            << "the house ad takes the turn";
        ASSERT_TRUE(RunUntil([&] { return seen.displayed == view; }, 5));
        WebViewAdOverlay::Current(WebViewAdFormat::Rewarded)->PressClose();
        ASSERT_TRUE(RunUntil([&] { return seen.success == view; }, 5));
    }
    program_->engine().RunFrames(30);
    EXPECT_EQ(seen.displayed, 2);
    EXPECT_EQ(seen.success, 2);
    EXPECT_EQ(seen.other, 0);
    EXPECT_EQ(seen.offMainThread, 0);
}

// The mechanism holds its house banner across turns; shown again after a hide it must come back,
// not replace itself and so retire the banner it holds.
TEST_F(HouseAdsE2ETest, AHeldHouseBannerComesBackOnEachOfItsTurns) {
    ff::tools::PromoServerDef def;
    def.root = (data_ / "served").string();
    ASSERT_TRUE(server.Start(def));
    Launch(server.Url("/"), "0", "1");
    ASSERT_TRUE(RunUntil(
        [] {
            auto service = Orvane::Core::GetService<CP::CrossPromoService>();
            return service && service->IsAdAvailable(CP::AdUnit::Banner);
        },
        20));
    std::vector<std::string> shown;
    for (int turn = 0; turn < 4; ++turn) {
        kit::Velkit::ShowBanner();
        auto showing = [] {
            auto* banner = WebViewAdOverlay::Current(WebViewAdFormat::Banner);
            return banner && banner->gameObject()->activeSelf() ? banner : nullptr;
        };
        RunUntil([&] { return showing() != nullptr; }, 5);
        shown.push_back(showing() ? showing()->Id() : "none");
        kit::Velkit::HideBanner();
        program_->engine().RunFrames(2);
    }
    ASSERT_NE(shown[0], "none");
    EXPECT_EQ(shown, std::vector<std::string>(4, shown[0]));
}

}  // namespace
