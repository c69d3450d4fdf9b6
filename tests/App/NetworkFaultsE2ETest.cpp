// Network faults end to end: the real program headless with its framework services, the
// house-ad queue and the creatives served by test servers that answer 404 and 500, stall, drip,
// cut bodies short, send endless bodies, redirect in a loop and reset connections, while the
// game plays and the kit asks for ads. The game goes on, each fault is logged once, no partial
// file stays in the data folder, and stopping the program leaves no thread or descriptor.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "App/HouseAds.h"
#include "App/Program.h"
#include "Core/Core.h"
#include "Core/FileDownloadRequest.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Game/Flow/GamePlayManager.h"
#include "Kit/Velkit.h"
#include "KitLaunch.h"
#include "Platform/Android/Android.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Net/Http.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "TestServer/FaultServer.h"
#include "TestServer/ResetServer.h"
#include "promo_server/PromoServer.h"

namespace {

namespace fs = std::filesystem;
namespace CP = Orvane::CrossPromotion;
using ff::android::WebViewAdFormat;
using ff::android::WebViewAdOverlay;

size_t CountEntries(const char* folder) {
    size_t n = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return n;
}
struct ProcessCounts {
    size_t threads = CountEntries("/proc/self/task");
    size_t descriptors = CountEntries("/proc/self/fd");
};
// The names of the process's threads, for a message.
std::string ThreadNames() {
    std::string names;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names += name + " ";
    }
    return names;
}

class NetworkFaultsE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("ff_net_faults_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        problems.clear();
        asked = answered = houseShown = mediatedShown = 0;
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "served");
        fs::copy(FF_TEST_CONTENT_DIR, root_ / "content", fs::copy_options::recursive);
        ASSERT_TRUE(ff::tools::PromoServer::WriteCreatives(
            (root_ / "served").string(), {{"com.figureforge.good", "Good", "good.png", "", true}}));
        std::ofstream(root_ / "served" / "scrambled.png") << std::string(2000, 'p');
        ff::tools::FaultServerDef served;
        served.root = (root_ / "served").string();
        ASSERT_TRUE(faults.Start(served));
        ASSERT_TRUE(resets.Start());
        logged_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& message, const std::string&, ff::LogType type) {
                if (type == ff::LogType::Log) return;
                std::lock_guard lock(problemsMutex_);
                problems.push_back(message);
            });
        // The process-wide clients live for the process: started before the first count.
        (void)ff::net::HttpClient::Shared().ActiveCount();
        (void)Orvane::FileDownloadRequest::SharedClient().ActiveCount();
    }
    void TearDown() override {
        kit_launch::Stop(program_);
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        logged_.Disconnect();
        promo.Stop();
        faults.Stop();
        resets.Stop();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The shipped configuration with the house ads, the remote assets and the downloads pointed
    // at the test servers, and short time-outs so that stalls end within the test.
    void Configure(const std::string& promoUrl) {
        const fs::path file = root_ / "content" / "framework_config.json";
        nlohmann::json config = nlohmann::json::parse(std::ifstream(file));
        config["CrossPromo"]["allowPlainHttpForLocalTesting"] = true;
        config["CrossPromo.Quillo"]["serviceUrl"] = promoUrl;
        config["CrossPromo.Quillo"]["bannerHtmlContainer"] = promoUrl + "creatives/host.html";
        config["CrossPromo.Quillo"]["requestTimeoutSeconds"] = 2;
        config["CoreAssets"]["timeout"] = 4000;
        config["CoreAssets"]["serverConfig"]["url"] = faults.Url("/");
        config["CoreDownloads"]["stallTimeout"] = 1000;
        config["CoreDownloads"]["maxFileBytes"] = 1 << 20;
        std::ofstream(file) << config.dump(2);
        ff::Directories::SetStreamingAssets((root_ / "content").string());
    }

    void Launch() {
        before_ = ProcessCounts{};
        threadsBefore_ = ThreadNames();
        program_ = kit_launch::Start(root_ / "data",
                                     {{"QuilloInterstitialInterval", "1"},
                                      {"QuilloRewardedInterval", "1"},
                                      {"QuilloBannerInterval", "2"},
                                      {"BANNERS_ACTIVE", "true"}},
                                     9);
        ASSERT_TRUE(program_);
    }

    // Plays `seconds` of real time: the game runs its frames and the kit is asked for an
    // interstitial every few seconds, as level ends do; each one must come up, house or not.
    // With `done`, the play ends `afterDone` seconds after it first holds.
    void Play(double seconds, const std::function<bool()>& done = {}, double afterDone = 0) {
        using Clock = std::chrono::steady_clock;
        auto later = [](double s) {
            return Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        Clock::time_point end = later(seconds);
        bool ended = false;
        int frame = 0;
        ff::Connection displayed =
            kit::Velkit::InterstitialDisplayEvent().Subscribe([this] { ++answered; });
        ff::Connection failed =
            kit::Velkit::InterstitialFailEvent().Subscribe([this] { ++answered; });
        bool houseUp = false;
        while (Clock::now() < end) {
            if (done && !ended && done()) {
                ended = true;
                end = std::min(end, later(afterDone));
            }
            program_->engine().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The platform's web view reports from its own thread: a house ad comes up later.
            auto* house = WebViewAdOverlay::Current(WebViewAdFormat::Interstitial);
            if (house && !houseUp) ++houseShown;
            houseUp = house != nullptr;
            if (++frame % 180 != 0 || !kit::Velkit::InitializationComplete()) continue;
            if (house) {
                house->PressClose();
                continue;
            }
            if (ff::sdk::TestAdOverlay::Current()) continue;
            if (!kit::Velkit::IsInterstitialReady("x")) continue;
            kit::Velkit::ShowInterstitial("x");
            ++asked;
            if (ff::sdk::TestAdOverlay::Current()) ++mediatedShown;
        }
        program_->engine().RunFrames(120);  // the last request's outcome
        ASSERT_NE(GamePlayManager::Instance(), nullptr) << "the game scene is up";
    }

    // Stops the program and checks what it leaves: no partial file, no thread, no descriptor.
    void StopAndCheckWhatIsLeft() {
        const fs::path data = root_ / "data";
        program_.reset();
        ff::android::Java::SetBridge(nullptr);  // the desktop's Java side, as tests reset it
        ff::net::HttpClient::Shared().CloseIdleConnections();
        Orvane::FileDownloadRequest::SharedClient().CloseIdleConnections();
        const std::regex partial(R"(.*(\.download|\.part\d+|\.tmp)$)");
        for (const auto& entry : fs::recursive_directory_iterator(data))
            EXPECT_FALSE(std::regex_match(entry.path().filename().string(), partial))
                << "a partial file stayed behind: " << entry.path();
        // Up to fifteen seconds: a stalled answer keeps the test server's own connection open
        // until its delay is over, much later under a loaded sanitizer run than the program's
        // stop (six seconds were seen to fall short under the thread sanitizer).
        ProcessCounts after;
        for (int i = 0; i < 1500 && (after.threads > before_.threads ||
                                     after.descriptors > before_.descriptors);
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            after = ProcessCounts{};
        }
        EXPECT_EQ(after.threads, before_.threads)
            << "threads left after the program stopped:\n  before " << threadsBefore_
            << "\n  after  " << ThreadNames();
        EXPECT_EQ(after.descriptors, before_.descriptors) << "descriptors left open";
    }

    // Lines may come from the network threads while the test reads them.
    size_t ProblemsContaining(const std::string& text) const {
        std::lock_guard lock(problemsMutex_);
        size_t n = 0;
        for (const auto& line : problems) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    size_t ProblemCount() const {
        std::lock_guard lock(problemsMutex_);
        return problems.size();
    }
    std::string Problems() const {
        std::lock_guard lock(problemsMutex_);
        std::string all;
        for (const auto& line : problems) all += "  " + line.substr(0, 300) + "\n";
        return all;
    }

    fs::path root_;
    ff::tools::FaultServer faults;
    ff::tools::ResetServer resets;
    ff::tools::PromoServer promo;
    std::unique_ptr<ff::app::Program> program_;
    ProcessCounts before_;
    std::string threadsBefore_;
    ff::Connection logged_;
    mutable std::mutex problemsMutex_;
    std::vector<std::string> problems;  // warnings and errors, in order
    int asked = 0, answered = 0, houseShown = 0, mediatedShown = 0;
};

// Every creative but one is broken in its own way: each broken address is logged once and never
// fetched again, the good one is shown, and the kit's requests are all served.
TEST_F(NetworkFaultsE2ETest, BrokenCreativesAreLoggedOnceAndTheGoodOneIsShown) {
    const std::vector<std::string> broken = {
        faults.Url("/status/404"),
        faults.Url("/status/500"),
        faults.Url("/stall?after=100&length=100000"),
        faults.Url("/drip/good.png?chunk=10&every=1500"),  // slower than the stall limit
        faults.Url("/truncated?length=50000"),
        faults.Url("/huge?length=68719476736"),
        faults.Url("/redirect-loop"),
        faults.Url("/redirect-scheme"),
        resets.Url("/reset.png"),
    };
    ff::tools::PromoServerDef def;
    def.root = (root_ / "promo").string();
    for (size_t i = 0; i < broken.size(); ++i)
        def.ads.push_back(
            {"com.figureforge.broken" + std::to_string(i), "Broken", broken[i], "", true});
    // Downloads, but is no picture: the platform cannot show it.
    def.ads.push_back(
        {"com.figureforge.scrambled", "Scrambled", faults.Url("/files/scrambled.png"), "", true});
    def.ads.push_back({"com.figureforge.good", "Good", faults.Url("/files/good.png"), "", true});
    ASSERT_TRUE(promo.Start(def));
    Configure(promo.Url("/"));
    Launch();
    // Until every fault has come back and the good creative was shown, and three seconds more
    // to show that no address is fetched again.
    Play(
        25,
        [&] {
            for (const std::string& url : broken)
                if (ProblemsContaining("[CP] Could not download asset " + url) == 0) return false;
            return houseShown > 0;
        },
        3);

    for (const std::string& url : broken)
        EXPECT_EQ(ProblemsContaining("[CP] Could not download asset " + url), 1u) << url << "\n"
                                                                                  << Problems();
    // Once per show already handed out when the first failure came back, not once per request.
    EXPECT_LE(ProblemsContaining("is not a picture that can be shown"), 10u) << Problems();
    EXPECT_GT(houseShown, 0) << "the good creative came through";
    EXPECT_EQ(answered, asked) << "every request was shown or reported failed";
    EXPECT_LE(ProblemCount(), 6 * broken.size()) << "no storm of lines:\n" << Problems();
    StopAndCheckWhatIsLeft();
}

// The queue request itself meets the faults: the connector tries three times and gives up with
// one line; the kit serves every request with mediated ads meanwhile. Each fault is a case of
// its own, so that they run side by side, and each plays until its exchange ended.
struct QueueFault {
    const char* name;
    std::function<ff::tools::PromoServerDef()> def;
    bool reset = false;     // the queue address is the resetting server
    const char* finalLine;  // the line that ends the exchange, once
};

const char* const kGaveUp = "[quillo] Could not fetch queue data after 3 failed attempts.";

const QueueFault kQueueFaults[] = {
    {"ServerErrors",
     [] {
         ff::tools::PromoServerDef def;
         def.queueStatus = 500;
         return def;
     },
     false, kGaveUp},
    {"Stalled",
     [] {
         ff::tools::PromoServerDef def;
         // Past the request's time-out, and over before the run ends: the server's own
         // connection would otherwise still be open when the test counts descriptors.
         def.queueDelayMs = 3000;
         return def;
     },
     false, kGaveUp},
    {"CutShort",
     [] {
         ff::tools::PromoServerDef def;
         def.queueBody = R"({"appId":"com.figureforge.game","queueAdUnits":{"interstitials":[{"ap)";
         return def;
     },
     false, "[quillo] Queue response was successful, but the response body is null!"},
    {"Endless",
     [] {
         ff::tools::PromoServerDef def;
         def.queueBody =
             R"({"appId":"com.figureforge.game","pad":")" + std::string(3 << 20, 'x') + R"("})";
         return def;
     },
     false, kGaveUp},
    {"Reset", [] { return ff::tools::PromoServerDef{}; }, true, kGaveUp},
};

class NetworkFaultsQueueTest : public NetworkFaultsE2ETest,
                               public ::testing::WithParamInterface<QueueFault> {};

TEST_P(NetworkFaultsQueueTest, AFaultyQueueEndsInOneLineAndMediatedAds) {
    const QueueFault& fault = GetParam();
    ff::tools::PromoServerDef def = fault.def();
    def.root = (root_ / "promo").string();
    ASSERT_TRUE(promo.Start(def));
    Configure(fault.reset ? resets.Url("/") : promo.Url("/"));
    Launch();
    // Three attempts take up to 12 s (time-outs and waits); two seconds more show that no
    // other line follows the final one.
    Play(
        20, [&] { return ProblemsContaining(fault.finalLine) > 0 && asked > 0; }, 2);
    EXPECT_EQ(ProblemsContaining(fault.finalLine), 1u) << Problems();
    EXPECT_LE(ProblemsContaining("[quillo]"), 4u) << Problems();
    EXPECT_EQ(houseShown, 0);
    EXPECT_EQ(mediatedShown, asked);
    EXPECT_GT(asked, 0);
    StopAndCheckWhatIsLeft();
}

INSTANTIATE_TEST_SUITE_P(Faults, NetworkFaultsQueueTest, ::testing::ValuesIn(kQueueFaults),
                         [](const ::testing::TestParamInfo<QueueFault>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace
