// What the kit reports to analytics: ad displays, fills and failures, the lifetime revenue
// thresholds once per installation across runs, and the install attribution answer, with the
// analytics instance id shared with the attribution SDK only under granted analytics consent.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CloudBridges/AndroidAnalyticsService.h"
#include "CloudBridges/IAnalyticsService.h"
#include "Kit/KitFixture.h"
#include "Kit/Trackers.h"
#include "Platform/Android/Android.h"
#include "Platform/Android/DesktopJavaBridge.h"

namespace kit::test {
namespace {

// Keeps events and user properties; once-only events are marked in the settings store, as
// the framework's service marks them, so that a new run sees the marks of the last.
class RecordingAnalytics final : public Orvane::CoreService, public Orvane::IAnalyticsService {
  public:
    std::string AppInstanceId() const override { return appInstanceId; }
    void SetAppInstanceId(std::string id) override { appInstanceId = std::move(id); }
    void LogEvent(std::string_view name) override { LogEvent(name, {}); }
    void LogEvent(std::string_view name, const Orvane::AnalyticsParameters& p) override {
        std::string line(name);
        // Takes text parameters only: std::get throws if a value holds another type, which fails
        // the test.
        for (const auto& [key, value] : p) line += " " + key + "=" + std::get<std::string>(value);
        events.push_back(line);
    }
    void LogEventOnce(std::string_view name) override {
        // For example "event_ad_revenue_over_0_1_tracked". The mark lives in the settings store
        // and not in this object, so it holds for as long as the store does.
        const std::string key = "event_" + std::string(name) + "_tracked";
        if (ff::Settings::GetInt(key, 0) != 0) return;
        ff::Settings::SetInt(key, 1);
        LogEvent(name);
    }
    void SetConsent(bool) override {}
    void SetUserId(std::string_view) override {}
    void SetUserPropertyString(std::string_view name, std::string_view value) override {
        properties.push_back(std::string(name) + "=" + std::string(value));
    }

    std::string appInstanceId;
    std::vector<std::string> events, properties;

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

class KitAnalyticsTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // Put in after the base SetUp, so each test starts on an empty store with no revenue total
        // and no once-only marks.
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        analytics = std::make_shared<RecordingAnalytics>();
        // The core and the fixture share the recorder, so tests can read what the kit logged
        // through the core.
        Orvane::Core::RegisterService(analytics);
    }
    template <class T>
    T* Make(const char* name) {
        // Every call creates a new object, even under a name already used; the tests rely on this
        // to stand for a second run.
        return ff::GameObject::Create(name)->AddComponent<T>();
    }
    std::shared_ptr<RecordingAnalytics> analytics;
};

// A rewarded display gives two events, "ad" and "ad_video"; the interstitial's display and fill
// give one each, which makes the four checked before the frame ends. The rewarded failure is the
// fifth, and the three banner calls add nothing.
TEST_F(KitAnalyticsTest, DisplaysFillsAndFailuresOfFullScreenAdsOnly) {
    auto* tracker = Make<AnalyticsTracker>("AnalyticsTracker");
    tracker->TrackDisplay(AdType::Rewarded, "revive");
    tracker->TrackDisplay(AdType::Interstitial, "fight_end");
    tracker->TrackDisplay(AdType::Banner, "bottom");
    tracker->TrackFill(AdType::Interstitial);
    tracker->TrackFill(AdType::Banner);
    tracker->TrackAdFail(AdType::Rewarded, "shop");
    tracker->TrackAdFail(AdType::Banner, "bottom");
    EXPECT_EQ(analytics->events.size(), 4u) << "a failure is told at the end of the frame";
    engine->Step();
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{
                  "ad ad_location=revive ad_type=rewarded", "ad_video ad_location=revive",
                  "ad ad_location=fight_end ad_type=interstitial", "ad_fill ad_type=interstitial",
                  "ad_fail ad_location=shop ad_type=rewarded"}));
}

TEST_F(KitAnalyticsTest, RevenueThresholdsAreCrossedOncePerInstallationAcrossRuns) {
    auto* firstRun = Make<AdImpressionTracker>("AdImpressionTracker");
    // Called before any increase, as in the next run below, where it is what brings back the
    // stored total.
    firstRun->GetLifetimeRevenue();
    // The total goes 0.40, 0.45, 0.50. A threshold has to be exceeded, not just reached, so 0.5
    // stays open for the next run.
    firstRun->IncreaseLifetimeRevenue(0.40);
    firstRun->IncreaseLifetimeRevenue(0.05);
    firstRun->IncreaseLifetimeRevenue(0.05);  // exactly 0.5 does not pass 0.5
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2",
                                        "ad_revenue_over_0_3", "ad_revenue_over_0_4"}));

    // The next run walks the thresholds again from the first; none is sent twice.
    analytics->events.clear();
    // A new component on the same settings store acts as the next run: its own state is fresh,
    // while the total and the marks are kept.
    auto* nextRun = Make<AdImpressionTracker>("AdImpressionTracker");
    nextRun->GetLifetimeRevenue();
    EXPECT_NEAR(nextRun->lifetimeRevenue(), 0.5, 1e-9);
    // 0.5 + 0.76 = 1.26 goes past 0.5 and 1. The four lower thresholds are passed again too, but
    // their marks keep them from being logged.
    nextRun->IncreaseLifetimeRevenue(0.76);
    // An impression without a revenue figure adds nothing and logs nothing; the stored total below
    // is still 1.26.
    nextRun->IncreaseLifetimeRevenue(std::nullopt);
    EXPECT_EQ(analytics->events,
              (std::vector<std::string>{"ad_revenue_over_0_5", "ad_revenue_over_1"}));
    // The total is stored as text, so it is parsed back and compared with a small tolerance.
    EXPECT_NEAR(std::stod(ff::Settings::GetString(AdImpressionTracker::RevenueKey)), 1.26, 1e-9);
}

TEST_F(KitAnalyticsTest, TheInstanceIdGoesToAttributionOnlyUnderGrantedAnalyticsConsent) {
    analytics->appInstanceId = "f00d";
    struct Case {
        Orvane::ConsentStatus analyticsConsent;
        const char* customerUserId;
    };
    const Case cases[] = {
        {Orvane::ConsentStatus::Granted, "f00d"},
        {Orvane::ConsentStatus::Denied, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.analyticsConsent));
        InstallSdks();
        // The consent has to be in place before Initialize. The id is checked right after that
        // call with no frame in between, so it must be handed over during the call.
        consent->SetConsentStatus(Orvane::ConsentType::Analytics, c.analyticsConsent);
        Make<AttributionProvider>("AttributionProvider")->Initialize("app", "key");
        EXPECT_EQ(attribution->record().customerUserId, c.customerUserId);
    }
}

// The network is the media source only for a non-organic install that names one. A non-organic
// install without a source and an organic one that has a source both count as "organic". Without
// an install status no network is reported or stored, though the campaign still is.
TEST_F(KitAnalyticsTest, TheAttributionAnswerBecomesTheAdNetworkAndCampaign) {
    struct Case {
        const char* json;
        std::vector<std::string> properties;
        const char* stored;  // "VELKIT_ad_source", "" when not written
    };
    const Case cases[] = {
        {R"({"install_status":"Non-organic","media_source":"net1","campaign":"spring"})",
         {"ad_network=net1", "campaign=spring"},
         "net1"},
        {R"({"install_status":"Non-organic"})", {"ad_network=organic"}, "organic"},
        {R"({"install_status":"Organic","media_source":"net1"})",
         {"ad_network=organic"},
         "organic"},
        {R"({"campaign":"spring"})", {"campaign=spring"}, ""},
        {"not json", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        analytics->properties.clear();
        // Otherwise the last two cases, which store nothing, would read the "organic" left by the
        // case before them.
        ff::Settings::DeleteKey(AttributionProvider::AdSourceKey);
        auto* provider = Make<AttributionProvider>("AttributionProvider");
        int received = 0;
        auto subscription = provider->ReceivedConversionData.Subscribe([&] { ++received; });
        provider->OnConversionDataSuccess(c.json);
        EXPECT_EQ(analytics->properties, c.properties);
        EXPECT_EQ(ff::Settings::GetString(AttributionProvider::AdSourceKey, ""), c.stored);
        // True means that an answer has arrived, not that it could be read: it holds for "not
        // json" as well.
        EXPECT_TRUE(provider->HasConversionData());
        EXPECT_EQ(received, 1);  // also when the answer could not be read
    }
}

// Over the real pieces: the settings file closed and opened again between the runs, and the
// framework's analytics service writing analytics.jsonl through the desktop Java side.
TEST_F(KitTest, ThresholdsReachTheAnalyticsFileOncePerInstallationAcrossRestarts) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's files. A
    // folder left over under the same id is removed first.
    const fs::path dir = fs::temp_directory_path() / ("figforge-kit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The analytics service writes through this bridge, so it is set before the service is
    // registered.
    ff::android::Java::SetBridge(std::make_shared<ff::android::DesktopJavaBridge>(
        ff::android::DesktopJavaOptions{.answerDelay = std::chrono::milliseconds(0),
                                        .dataDir = dir.string(),
                                        .publishedRemoteConfig = "{}"}));
    GrantAll();
    Orvane::Core::RegisterService(std::make_shared<Orvane::AndroidAnalyticsService>());
    // One run of the app: open the settings file, load the total, add one impression, close the
    // file. Only what reached the disk carries over to the next call.
    auto run = [&](double impression) {
        std::string error;
        auto store = ff::OpenSqliteSettings((dir / "settings.sqlite").string(), &error);
        ASSERT_TRUE(store) << error;
        ff::Settings::UseBackend(std::move(store));
        auto* tracker =
            ff::GameObject::Create("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
        tracker->GetLifetimeRevenue();
        tracker->IncreaseLifetimeRevenue(impression);
        // The tracker goes before the store it saves to is closed.
        ff::Destroy(tracker->gameObject());
        ff::Settings::UseBackend(nullptr);  // closes the file, as quitting does
    };
    // The total goes 0.45, 1.05, 1.051. The first run passes 0.1 to 0.4, the second 0.5 and 1, and
    // the third nothing new.
    run(0.45);
    run(0.6);
    run(0.001);

    std::vector<std::string> thresholds;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that is not valid JSON gives a discarded value; it is
        // not an object, so it gets an empty name and is skipped.
        auto record = nlohmann::json::parse(line, nullptr, false);
        const std::string name = record.is_object() ? record.value("name", "") : "";
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        if (name.rfind("ad_revenue_over_", 0) == 0) thresholds.push_back(name);
    }
    // The list is compared in full and in order: a threshold sent again after a restart would show
    // up as a seventh entry.
    EXPECT_EQ(thresholds, (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2",
                                                    "ad_revenue_over_0_3", "ad_revenue_over_0_4",
                                                    "ad_revenue_over_0_5", "ad_revenue_over_1"}));
    ff::android::Java::SetBridge(nullptr);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kit::test
