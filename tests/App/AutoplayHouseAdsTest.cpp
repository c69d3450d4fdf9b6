// The autoplay bot with house ads on: the kit shows the house ad's web view for interstitials
// and rewarded videos, and the bot closes it as a player does instead of waiting for the test
// SDK's overlay that never comes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "App/Autoplay.h"
#include "App/HouseAds.h"
#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Platform/Net/Http.h"
#include "ProgramRun.h"
#include "promo_server/PromoServer.h"

namespace {

namespace fs = std::filesystem;
namespace CP = Orvane::CrossPromotion;

class AutoplayHouseAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
        data_ = fs::temp_directory_path() / ("ff_autoplay_house_" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_ / "served");
    }
    void TearDown() override {
        ff::app::SetPromoServerUrl("");
        ff::net::HttpClient::Shared().CloseIdleConnections();
        server_.Stop();
        ff::Debug::SetStandardErrorEnabled(true);
        std::error_code ignored;
        fs::remove_all(data_, ignored);
    }

    fs::path data_;
    ff::tools::PromoServer server_;
};

// Steps frames until `done`, within `seconds` of real time: the creatives download in real time.
template <class Done>
bool RunUntil(ProgramRun& run, Done done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        run.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(AutoplayHouseAdsTest, TheBotClosesHouseAdsAndPlaysOn) {
    ff::tools::PromoServerDef def;
    def.root = (data_ / "served").string();
    ASSERT_TRUE(server_.Start(def));
    ff::app::SetPromoServerUrl(server_.Url("/"));
    // Every interstitial and rewarded video is a house ad whenever one is ready.
    std::ofstream(data_ / "remote_config.json") << nlohmann::json{
        {"QuilloInterstitialInterval", "1"},
        {"QuilloRewardedInterval", "1"},
        {"QuilloBannerInterval", "0"}}.dump();
    std::atomic<int> houseAdsShown = 0;
    ff::Connection decisions = ff::Debug::SubscribeLogMessages(
        [&](const std::string& message, const std::string&, ff::LogType) {
            if (message.starts_with("ad decision: ") &&
                message.find(" shown: house ad") != std::string::npos &&
                message.find("banner") == std::string::npos)
                ++houseAdsShown;
        });
    std::vector<std::string> lines;
    std::string stuck;
    {
        ProgramRun run(data_.string(), false, false, true);
        auto ready = [] {
            auto service = Orvane::Core::GetService<CP::CrossPromoService>();
            return service && service->IsAdAvailable(CP::AdUnit::Interstitial) &&
                   service->IsAdAvailable(CP::AdUnit::Rewarded);
        };
        ASSERT_TRUE(RunUntil(run, ready, 30)) << "the house ads did not come from the server";
        stuck = ff::app::RunAutoplay(
            run.engine(),
            {.levels = 10, .line = [&](const std::string& l) { lines.push_back(l); }});
    }
    EXPECT_EQ(stuck, "");
    EXPECT_EQ(lines.size(), 10u);
    EXPECT_GT(houseAdsShown, 0);
}

}  // namespace
