// The house-ad path end to end: the connector asks the test server for the queue, the assets
// service fetches the creatives, the service hands out ads, and the platform's reports turn
// into impressions and clicks that reach the server and the link opener.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ApplicationMetadata/IApplicationMetadataService.h"
#include "Assets/AssetsService.h"
#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Core/DownloadSettings.h"
#include "Core/FileDownloadRequest.h"
#include "Core/FrameworkConfig.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/Transport.h"
#include "Logger/LoggerTestSupport.h"
#include "Platform/Android/AddressOpener.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Net/NetTestSupport.h"
#include "Platform/Storage/Directories.h"
#include "QuilloConnector/QuilloConfig.h"
#include "QuilloConnector/QuilloWaterfallSource.h"
#include "promo_server/PromoServer.h"

namespace Orvane::QuilloConnector {
namespace {

using namespace CrossPromotion;
using ff::tools::PromoServer;
using ff::tools::PromoServerDef;

// The ids of two promoted apps that the tests ask for by name. The first heads the served list and
// has tracking links; the second follows it and reports its display as an event instead.
constexpr const char* kDragons = "com.figureforge.dragons";
constexpr const char* kPuzzles = "com.figureforge.puzzles";

class FakeMetadata final : public CoreService, public IApplicationMetadataService {
  public:
    // The queue request must carry this identifier as its appId, which the first test checks.
    std::string StoreApplicationIdentifier() const override { return "com.figureforge.game"; }
    std::string GetPrivacyPolicyUrl() const override { return ""; }
    std::string GetTermsOfServiceUrl() const override { return ""; }

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class FakeConsent final : public CoreService, public IConsentService {
  public:
    // A type with no entry reads as Unknown, so a new fake stands for a player who has not
    // answered anything yet.
    std::map<ConsentType, ConsentStatus> statuses;
    ff::Event<ConsentType, ConsentStatus> changed;

    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override {
        return changed.Subscribe(std::move(listener));
    }
    ConsentStatus GetConsentStatus(ConsentType type) override {
        auto found = statuses.find(type);
        return found == statuses.end() ? ConsentStatus::Unknown : found->second;
    }
    void SetConsentStatus(ConsentType type, ConsentStatus status) override {
        // The status is stored before the event is raised, so a listener that calls
        // GetConsentStatus from its callback already sees the new answer.
        statuses[type] = status;
        changed(type, status);
    }
    // The dialogs play no part in these tests: both calls return a default result and leave the
    // statuses as they are.
    ff::Task<ConsentViewResult> AskForConsentAsync(ConsentType) override { return {}; }
    ff::Task<ConsentViewResult> OpenConsentManagementAsync() override { return {}; }

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

// Writes the JSON out as text and reads it back with the framework's own parser, so a test can
// spell a configuration node inline and still hand over the document type that SetNode takes.
std::shared_ptr<const ff::data::Document> Node(const nlohmann::json& json) {
    ff::data::Error error;
    auto document = ff::data::Parse(json.dump(), "test node", error);
    return std::make_shared<const ff::data::Document>(std::move(*document));
}

// What a test can vary before Start. The defaults give a plain http server, no consent service and
// no installed apps, so each test sets just the fields it is about.
struct PromoSetup {
    PromoServerDef server;
    bool localTesting = true;
    std::string caFile;           // the house-ad service's certificates
    std::string downloadsCaFile;  // the setting of every other download
    // In seconds. The silent server test lowers it to 0.3, so that its three timeouts take about
    // one second instead of fifteen.
    float requestTimeout = 5.0f;
    // When null, no consent service is registered at all, and the queue is then requested without
    // waiting for an answer.
    std::shared_ptr<FakeConsent> consent;
    std::vector<std::string> installed;
};

class PromoEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // The initializer of a function's static runs once per process, while SetUp runs for each
        // test and again inside the tests that loop, so the types are registered a single time.
        static bool registered = [] {
            RegisterCrossPromotionTypes();
            QuilloWaterfallSource::Register();
            return true;
        }();
        (void)registered;
        ff::Directories::Configure(data.path());
        ff::MainThread::BindToCurrentThread();
        // Jobs still queued for the main thread run now, before this test puts its own scheduler
        // and launcher in place.
        ff::MainThread::Pump();
        // Records the delay a retry asked for and posts the job at once, so it runs at the next
        // pump. A three second wait costs no time, yet the tests can still check its length.
        SetRetryScheduler([this](double seconds, std::function<void()> job) {
            delays.push_back(seconds);
            ff::MainThread::Post(std::move(job));
        });
        // Keeps the address instead of opening it and reports success to the caller.
        ff::android::AddressOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The services go first, and the drain then runs what they left queued while the recording
        // scheduler and launcher are still installed. Both of those capture this fixture, so they
        // are taken out before it is destroyed.
        Core::ShutDown(true);
        Drain();
        // The nodes outlive the fixture, so they are cleared to keep one test's server address and
        // certificate settings out of the next.
        for (const char* key : {CrossPromoConfigNode::ConfigKey, QuilloConfigNode::ConfigKey,
                                DownloadSettings::ConfigKey})
            FrameworkConfig::SetNode(key, nullptr);
        SetRetryScheduler({});
        ff::android::AddressOpener::SetLauncher({});
        // Kept-alive connections would hold the server's stop for their timeout.
        FileDownloadRequest::SharedClient().CloseIdleConnections();
        ff::net::HttpClient::Shared().CloseIdleConnections();
        server.Stop();
    }

    void Start(PromoSetup setup) {
        setup.server.root = creatives.path();
        // The server must be running before the nodes below are built, because they hold addresses
        // that it supplies.
        ASSERT_TRUE(server.Start(setup.server));
        if (!setup.installed.empty())
            std::ofstream(ff::Directories::Data() + "/device_settings.json")
                << nlohmann::json{{"installedPackages", setup.installed}}.dump();
        // The source is named by its type name, which is why SetUp registers it before any test
        // can call Start.
        FrameworkConfig::SetNode(
            CrossPromoConfigNode::ConfigKey,
            Node({{"waterfallsSource", "Orvane.QuilloConnector.QuilloWaterfallSource"},
                  {"allowPlainHttpForLocalTesting", setup.localTesting},
                  {"caFile", setup.caFile}}));
        FrameworkConfig::SetNode(QuilloConfigNode::ConfigKey,
                                 Node({{"serviceUrl", server.Url("/")},
                                       {"bannerHtmlContainer", server.Url("/creatives/host.html")},
                                       {"requestTimeoutSeconds", setup.requestTimeout}}));
        FrameworkConfig::SetNode(DownloadSettings::ConfigKey,
                                 Node({{"caFile", setup.downloadsCaFile}}));
        Core::RegisterService(std::make_shared<FakeMetadata>());
        if (setup.consent) Core::RegisterService(setup.consent);
        Core::RegisterService(std::make_shared<Assets::AssetsService>());
        Core::RegisterService(std::make_shared<CrossPromoService>());
        // The configuration nodes, the installed list and the services are all in place by now.
        // The pump that follows runs the jobs that initialisation posted to the main thread.
        Core::Initialize();
        ff::MainThread::Pump();
    }

    CrossPromoService& Service() { return *Core::GetService<CrossPromoService>(); }

    // Pumps the main thread before each look at the condition, since replies and retries are
    // delivered there: a wait without pumping would leave them queued and run into its time limit.
    // The limit is ten seconds unless the caller gives another.
    template <class F>
    bool PumpUntil(F done, int ms = 10000) {
        return ff::testing::WaitFor(
            [&] {
                ff::MainThread::Pump();
                return done();
            },
            std::chrono::milliseconds(ms));
    }
    // Pumps for the whole time with no early exit. Tests use it before checking that something did
    // not happen, to give a late request or callback the chance to show itself.
    void Drain(int ms = 100) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            ff::MainThread::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Creatives of other units arrive in any order; a test that expects a given ad first waits
    // for its files, as the rotation hands out whichever ad is ready.
    bool WaitForFiles(AdUnit unit, const std::string& app) {
        // Takes a fresh snapshot of the queue at each poll, and the first entry for the app
        // decides: both its creative and its host page must be ready. An app that is not queued
        // keeps the poll going until the time limit, and the result is then false.
        return PumpUntil([&] {
            auto& controller =
                dynamic_cast<AdUnitControllerBase&>(Service().GetAdUnitController(unit));
            for (const AdData& ad : controller.QueueSnapshot("default"))
                if (ad.internalIdentifier == app)
                    return ad.ContentAssetReady() && ad.HostAssetReady();
            return false;
        });
    }
    template <class Ad>
    std::shared_ptr<Ad> NextAd(AdUnit unit, const std::string& app = "") {
        // Each of the three waits that runs out makes the result null, so callers assert on it.
        // Naming an app only delays the request until that app's files are there; the ad itself is
        // still the rotation's choice, which is why the tests check promotedAppId afterwards. With
        // no name, any ready ad will do.
        if (!app.empty() && !WaitForFiles(unit, app)) return nullptr;
        if (!PumpUntil([&] { return Service().IsAdAvailable(unit); })) return nullptr;
        std::shared_ptr<Ad> ad;
        PumpUntil([&] { return (ad = Service().GetAd<Ad>()) != nullptr; });
        return ad;
    }

    ff::testing::ScratchDir data;
    ff::testing::ScratchDir creatives;
    PromoServer server;
    // Seconds asked for by each retry, in order. Calling TearDown and SetUp within a test does not
    // clear this list, so it covers all rounds of a loop.
    std::vector<double> delays;
    std::vector<std::string> opened;
    Orvane::testing::EngineLogCapture log;
};

TEST_F(PromoEndToEnd, QueueIsFetchedRotatedAndEachImpressionReportedOnce) {
    Start({});
    auto first = NextAd<Interstitial>(AdUnit::Interstitial, kDragons);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->CurrentlyDisplayedAdInfo().promotedAppId, kDragons);
    // Reads the first queue request the server received. No consent service is registered here,
    // and the identifier sent is the zero one.
    auto request = nlohmann::json::parse(server.Log().queueBodies.at(0));
    EXPECT_EQ(request["appId"], "com.figureforge.game");
    EXPECT_EQ(request["idfa"], kZeroIdentifier);
    EXPECT_EQ(request["adUnits"], nlohmann::json({"banner", "video", "interstitial", "rewarded"}));

    int shown = 0;
    first->Shown.AddListener([&] { ++shown; });
    first->Show();
    // Stands in for the platform's report: the ad's identifier, the event name and its argument as
    // text. It is sent twice on purpose. Listeners hear both, but the impression call must go out
    // once, which is checked at the end after a drain.
    InterstitialController::HandleAdEvent(first->Identifier(), "shown", "True");
    InterstitialController::HandleAdEvent(first->Identifier(), "shown", "True");
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(PumpUntil([&] { return !server.Log().impressionCalls.empty(); }));

    // The impression moved the queue on: the next house ad is the second of the list, whose
    // display goes to the server's event endpoint as it has no tracking link.
    auto second = NextAd<Interstitial>(AdUnit::Interstitial, kPuzzles);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->CurrentlyDisplayedAdInfo().promotedAppId, kPuzzles);
    // An argument that does not read as a bool must not count as a display. The report with TRUE
    // below does count, so letter case does not matter.
    InterstitialController::HandleAdEvent(second->Identifier(), "shown", "yes");  // not a bool
    EXPECT_TRUE(server.Log().eventBodies.empty());
    InterstitialController::HandleAdEvent(second->Identifier(), "shown", "TRUE");
    ASSERT_TRUE(PumpUntil([&] { return !server.Log().eventBodies.empty(); }));
    auto event = nlohmann::json::parse(server.Log().eventBodies.at(0));
    EXPECT_EQ(event["eventType"], "display");
    EXPECT_EQ(event["adUnitType"], "interstitial");
    EXPECT_EQ(event["promotedAppId"], kPuzzles);
    // Leaves time for stragglers. A second impression from the doubled report, or a late event
    // from the argument that is not a bool, would turn one of the two counts below into two.
    Drain();
    EXPECT_EQ(server.Log().impressionCalls, std::vector<std::string>{kDragons});
    EXPECT_EQ(server.Log().eventBodies.size(), 1u);

    // The first ad is still known by its identifier although a second has been handed out since.
    // Hiding it destroys it, and showing it after that throws.
    InterstitialController::HandleAdEvent(first->Identifier(), "hidden", "");
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_THROW(first->Show(), std::logic_error);
}

TEST_F(PromoEndToEnd, InstalledAppIsNeitherFetchedNorShown) {
    PromoSetup setup;
    setup.installed = {kDragons};
    Start(setup);
    auto ad = NextAd<Interstitial>(AdUnit::Interstitial, kPuzzles);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->CurrentlyDisplayedAdInfo().promotedAppId, kPuzzles);
    // The server's log is checked as well as the ad, because an app that was skipped only when ads
    // are handed out would still have had its creative downloaded.
    for (const std::string& file : server.Log().creativeCalls) EXPECT_NE(file, "dragons.png");
}

TEST_F(PromoEndToEnd, ClickFollowsTheTrackingLinkAndOpensTheStoreApp) {
    Start({});
    auto ad = NextAd<Interstitial>(AdUnit::Interstitial, kDragons);
    ASSERT_TRUE(ad);
    bool clicked = false;
    ad->Clicked.AddListener([&] { clicked = true; });
    InterstitialController::HandleAdEvent(ad->Identifier(), "click", "");
    // The tracking link is followed over the network, so the click completes some pumps later. The
    // launcher must have been called by the time Clicked is raised, since nothing is pumped
    // between this wait and the check of the opened address.
    ASSERT_TRUE(PumpUntil([&] { return clicked; }));
    // What is opened is the store address at the end of the tracking link, and it is opened once.
    EXPECT_EQ(opened, std::vector<std::string>{std::string("market://details?id=") + kDragons +
                                               "&referrer=crosspromo"});
    EXPECT_EQ(server.Log().clickCalls, std::vector<std::string>{kDragons});
}

TEST_F(PromoEndToEnd, BannerAndRewardedAdsComeFromTheSameQueue) {
    Start({});
    auto banner = NextAd<Banner>(AdUnit::Banner, kDragons);
    ASSERT_TRUE(banner);
    // For a banner the creation id is the full address of the creative, not the id of the promoted
    // app.
    EXPECT_EQ(banner->CurrentlyDisplayedAdInfo().creationId,
              server.Url("/creatives/dragons_banner.png"));
    BannerController::HandleAdEvent(banner->Identifier(), "shown", "True");
    EXPECT_TRUE(banner->ImpressionTracked());

    auto rewarded = NextAd<Rewarded>(AdUnit::Rewarded);
    ASSERT_TRUE(rewarded);
    std::vector<bool> results;
    rewarded->HiddenWithResult.AddListener([&](bool earned) { results.push_back(earned); });
    // This time the report enters through the listener that the platform side calls, with the
    // identifier, event and value as a list of strings, rather than through HandleAdEvent
    // directly.
    auto listener = RewardedController::MakeListener();
    listener->Invoke("OnAdEventReceived", {rewarded->Identifier(), "hidden", "false"});
    // A hidden report with false means the reward was not earned: listeners get false once, a
    // later GrantReward is turned down, and the controller no longer finds the ad.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(rewarded->GrantReward());
    EXPECT_EQ(RewardedController::Live()->Find(rewarded->Identifier()), nullptr);
}

TEST_F(PromoEndToEnd, ServerErrorsAreRetriedThreeSecondsApart) {
    PromoSetup setup;
    setup.server.failFirstQueries = 2;
    Start(setup);
    ASSERT_TRUE(NextAd<Interstitial>(AdUnit::Interstitial));
    // Two failed queries and the one that succeeds make three requests, with one delay of three
    // seconds before each of the two repeats.
    EXPECT_EQ(server.Log().queueBodies.size(), 3u);
    EXPECT_EQ(delays, (std::vector<double>{3.0, 3.0}));
}

TEST_F(PromoEndToEnd, AnswersThatEndTheExchangeAreNotRetried) {
    // Each status needs a new server and new services, so the loop ends a round with TearDown and
    // SetUp. The SetUp after the last round is needed too, as the test framework calls TearDown
    // once more when the test ends.
    for (int status : {400, 204}) {
        SCOPED_TRACE(status);
        PromoSetup setup;
        setup.server.queueStatus = status;
        Start(setup);
        ASSERT_TRUE(PumpUntil([&] { return server.Log().queueBodies.size() == 1; }));
        Drain(300);
        EXPECT_TRUE(delays.empty());
        EXPECT_FALSE(Service().IsAdAvailable(AdUnit::Interstitial));
        TearDown();
        SetUp();
    }
    // The log spans both rounds, so a count of one means that the 400 writes this line and the 204
    // does not.
    EXPECT_EQ(log.CountContaining("Bad Request. No retry attempts will be made"), 1u);
}

TEST_F(PromoEndToEnd, AServerThatNeverAnswersGivesUpAfterThreeAttempts) {
    PromoSetup setup;
    setup.server.silentQueue = true;
    setup.requestTimeout = 0.3f;
    Start(setup);
    ASSERT_TRUE(PumpUntil([&] {
        return log.CountContaining("Could not fetch queue data after 3 failed attempts") == 1;
    }));
    // All three requests reached the server, so each attempt ended by running out of time and not
    // by failing to connect.
    EXPECT_EQ(server.Log().queueBodies.size(), 3u);
    EXPECT_FALSE(Service().IsAdAvailable(AdUnit::Interstitial));
}

TEST_F(PromoEndToEnd, BadAnswersAreLoggedAndIgnored) {
    // A valid element to put behind broken ones. The {base} marks are left for the server to fill
    // in, as its address is not known before Start. The creative goes into videoUrl even though
    // the media type is image.
    const std::string good = R"({"appId":"ok.app","appName":"Ok","clickUrl":"","impressionUrl":"",
        "mediaType":"image","assets":{"htmlUrl":"{base}/creatives/host.html",
        "videoUrl":"{base}/creatives/dragons.png"}})";
    // With servesOne set, a broken element comes first and the valid one must still be served.
    // Otherwise the body is bad as a whole and yields no ad.
    struct Case {
        const char* name;
        std::string body;
        bool servesOne;
    } cases[] = {
        {"not json", "{\"appId\":", false},
        {"not an object", "[1,2]", false},
        {"units not an object", R"({"appId":"com.figureforge.game","queueAdUnits":7})", false},
        {"element without assets and one of the wrong type",
         R"({"queueAdUnits":{"interstitials":[{"appId":"a"},{"appId":7,"assets":{}},)" + good +
             "]}}",
         true},
        {"element without the creative address",
         R"({"queueAdUnits":{"interstitials":[{"appId":"b","assets":{"htmlUrl":"x"}},)" + good +
             "]}}",
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromoSetup setup;
        setup.server.queueBody = c.body;
        Start(setup);
        ASSERT_TRUE(PumpUntil([&] { return server.Log().queueBodies.size() == 1; }));
        if (c.servesOne) {
            auto ad = NextAd<Interstitial>(AdUnit::Interstitial);
            ASSERT_TRUE(ad);
            EXPECT_EQ(ad->CurrentlyDisplayedAdInfo().promotedAppId, "ok.app");
            // With a single valid element and no impression in between, asking again gives the
            // same app.
            EXPECT_EQ(Service().GetAd<Interstitial>()->CurrentlyDisplayedAdInfo().promotedAppId,
                      "ok.app");
        } else {
            // The server logs a request before the client has dealt with the answer, so the answer
            // gets time to be read before the absence of an ad is checked.
            Drain(200);
            EXPECT_FALSE(Service().IsAdAvailable(AdUnit::Interstitial));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PromoEndToEnd, NoQueueRequestUntilTheIdentifierConsentIsAnswered) {
    PromoSetup setup;
    // Registering the fake is what holds the request back: its status for the advertising
    // identifier is Unknown until the test sets it.
    setup.consent = std::make_shared<FakeConsent>();
    Start(setup);
    Drain(200);
    EXPECT_TRUE(server.Log().queueBodies.empty());
    setup.consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    Drain(100);
    EXPECT_TRUE(server.Log().queueBodies.empty()) << "other consent types do not count";
    // A refusal is an answer too. It releases the request, which then carries the zero identifier.
    setup.consent->SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    ASSERT_TRUE(PumpUntil([&] { return server.Log().queueBodies.size() == 1; }));
    EXPECT_EQ(nlohmann::json::parse(server.Log().queueBodies[0])["idfa"], kZeroIdentifier);
}

TEST_F(PromoEndToEnd, PlainHttpIsRefusedWithoutLocalTesting) {
    PromoSetup setup;
    setup.localTesting = false;
    Start(setup);
    Drain(300);
    EXPECT_TRUE(server.Log().queueBodies.empty());
    // One line for the whole wait shows that the refusal is not retried.
    EXPECT_EQ(log.CountContaining("plain http is refused"), 1u);
}

// A certificate for 127.0.0.1 made with the openssl tool; the client trusts it only through
// the configured CA file.
class PromoOverTls : public PromoEndToEnd {
  protected:
    // Makes a self-signed certificate, so the same file serves the server as its certificate and
    // the client as its CA. The address is given as an alternative name because the client
    // connects by IP address. False means that the tool is absent or failed, and callers assert on
    // that.
    bool MakeCertificate() {
        std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes"
            " -keyout '" +
            Key() + "' -out '" + Cert() +
            "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
            " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    std::string Cert() { return tls / "cert.pem"; }
    std::string Key() { return tls / "key.pem"; }
    ff::testing::ScratchDir tls;
};

// The creatives trust what the queue request trusts, not the setting of other downloads.
TEST_F(PromoOverTls, TheWholePathWorksOverVerifiedHttps) {
    ASSERT_TRUE(MakeCertificate());
    PromoSetup setup;
    setup.localTesting = false;
    // Only the house-ad setting names the certificate; downloadsCaFile stays empty. An ad can
    // become ready only if its creatives are verified against this file as well.
    setup.caFile = Cert();
    setup.server.tlsCertFile = Cert();
    setup.server.tlsKeyFile = Key();
    Start(setup);
    auto ad = NextAd<Interstitial>(AdUnit::Interstitial, kDragons);
    ASSERT_TRUE(ad);
    InterstitialController::HandleAdEvent(ad->Identifier(), "shown", "True");
    ASSERT_TRUE(PumpUntil([&] { return server.Log().impressionCalls.size() == 1; }));

    // Sent under the cross-promotion transport policy, with the CA file trusted and plain http
    // off. The transfer must end because of a refused protocol, which also tells this failure
    // apart from a certificate error.
    auto downgrade = TransportPolicy::Current().Request(server.Url("/downgrade"));
    std::optional<ff::net::HttpResponse> answer;
    ff::net::HttpClient::Shared().Send(downgrade).Then([&](const auto& r) { answer = r; });
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->error, ff::net::TransferError::ProtocolRefused) << answer->errorMessage;
}

TEST_F(PromoOverTls, AnUntrustedCertificateIsRefused) {
    ASSERT_TRUE(MakeCertificate());
    PromoSetup setup;
    setup.localTesting = false;
    setup.server.tlsCertFile = Cert();
    setup.server.tlsKeyFile = Key();
    Start(setup);
    ASSERT_TRUE(PumpUntil([&] {
        return log.CountContaining("Could not fetch queue data after 3 failed attempts") == 1;
    }));
    // The connection fails while TLS is being set up, before any request is sent, so the server
    // sees no queue body although three attempts were made.
    EXPECT_TRUE(server.Log().queueBodies.empty());
    EXPECT_EQ(log.CountContaining("Http return code: none (Tls: "), 3u) << "each attempt says why";
}

// The answer comes over verified https, but names its creatives on a plain http server: with
// plain http off they are not fetched, and no ad is handed out.
TEST_F(PromoOverTls, PlainHttpCreativesAreNotFetchedWhilePlainHttpIsOff) {
    ASSERT_TRUE(MakeCertificate());
    PromoServer plain;
    PromoServerDef plainDef;
    plainDef.root = creatives.path();
    ASSERT_TRUE(plain.Start(plainDef));
    std::string creative = plain.Url("/creatives/dragons.png");
    // Makes sure that the second server really is on plain http, as the test would prove nothing
    // otherwise.
    ASSERT_EQ(creative.rfind("http://", 0), 0u);
    PromoSetup setup;
    setup.localTesting = false;
    // Both CA settings name the certificate, so a missing trust setting cannot be what stops the
    // downloads.
    setup.caFile = Cert();
    setup.downloadsCaFile = Cert();
    setup.server.tlsCertFile = Cert();
    setup.server.tlsKeyFile = Key();
    setup.server.queueBody =
        R"({"queueAdUnits":{"interstitials":[{"appId":"com.figureforge.dragons",
        "appName":"Dragons","clickUrl":"","impressionUrl":"","mediaType":"image",
        "assets":{"htmlUrl":")" +
        creative + R"(","videoUrl":")" + creative + R"("}}]}})";
    Start(setup);
    ASSERT_TRUE(PumpUntil([&] { return server.Log().queueBodies.size() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return log.CountContaining("plain http is refused") >= 1; }));
    Drain(300);
    EXPECT_GE(log.CountContaining("[CP] Could not download asset " + creative), 1u);
    // The plain server's own log shows that no creative was requested, which is more than seeing
    // that no ad came of it.
    EXPECT_TRUE(plain.Log().creativeCalls.empty());
    EXPECT_FALSE(Service().IsAdAvailable(AdUnit::Interstitial));
    // This server is local to the test, so TearDown does not stop it.
    plain.Stop();
}

}  // namespace
}  // namespace Orvane::QuilloConnector
