// Start-up order of the facade: consent, remote configuration, the first-session wait and
// the attribution answer, on the engine's stepped clock.

#include <cmath>

#include "CloudBridges/ICrashReportService.h"
#include "Kit/KitFixture.h"
#include "Kit/LocalConfiguration.h"
#include "Kit/Mechanisms.h"
#include "Kit/MediationAdsProvider.h"
#include "Kit/SdkCoreModules.h"
#include "Kit/Trackers.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"

namespace kit::test {
namespace {

TEST_F(KitTest, NothingStartsUntilTheAnalyticsConsentIsAnswered) {
    InstallSdks();
    Velkit::StartVelkit();
    // With the remote outcome already in, the unanswered consent is what holds the start back. The
    // 15 s that follow are well past the 3 s wait of a first session, so a start that was merely
    // slow would show up.
    remote->Deliver({{"INTERSTITIALS_ACTIVE", "true"}});
    RunSeconds(15);
    EXPECT_EQ(Velkit::Instance()->attributionProvider(), nullptr);
    EXPECT_FALSE(Velkit::InitializationComplete());

    // Denied counts as answered: attribution and ads start either way.
    consent->SetConsentStatus(Orvane::ConsentType::Analytics, Orvane::ConsentStatus::Denied);
    RunSeconds(0.1);
    EXPECT_NE(Velkit::Instance()->attributionProvider(), nullptr);
    // RunUntil gives the real time at which the condition came true; a result above 0 tells
    // success from running into the limit.
    EXPECT_GT(RunUntil([] { return Velkit::InitializationComplete(); }, 15), 0);
}

// The shipped configuration: wait for the remote configuration and the attribution answer,
// and 3 s more in the first session. The fetch ended before the consent came: it still counts.
TEST_F(KitTest, FirstSessionWaitsForTheFixedWaitAndTheAttributionAnswer) {
    ff::sdk::TestSdkConfig config;
    config.attribution.answerDelaySeconds = 1;
    InstallSdks(config);
    Velkit::StartVelkit();
    EXPECT_TRUE(Velkit::Instance()->isFirstSession());
    // The default of 1 makes this pass only if StartVelkit has itself stored 0, so the next run
    // counts as a later session even if this one ends early.
    EXPECT_EQ(ff::Settings::GetInt(Velkit::FirstSessionKey, 1), 0);
    remote->Fail();  // before the consent is answered
    RunSeconds(1);
    // Taken just before the consent, because the fixed wait counts from there. With a 3 s wait
    // counted from StartVelkit, 1 s earlier, the ads could start about 2 s after this moment and
    // the check below would fail.
    double askedAt = ff::Time::RealtimeSinceStartup();
    GrantAll();
    double started = RunUntil([] { return Velkit::InitializationComplete(); }, 20);
    ASSERT_GT(started, 0) << "a fetch that ended early must not hold the ads back";
    EXPECT_GE(started - askedAt, Velkit::Instance()->FirstSessionWaitSeconds());
    EXPECT_TRUE(Velkit::Instance()->attributionProvider()->HasConversionData());
}

TEST_F(KitTest, LaterSessionWaitsOnlyForAttributionAndItsTimeOut) {
    // Must be stored before StartVelkit, which decides there whether this is a first session. With
    // 0 the fixed wait drops out and the attribution time-out alone sets the start.
    ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
    ff::sdk::TestSdkConfig config;
    config.attribution.answers = false;  // the kit's own time-out must decide
    InstallSdks(config);
    GrantAll();
    Velkit::StartVelkit();
    EXPECT_FALSE(Velkit::Instance()->isFirstSession());
    // The key does not matter here: the delivery itself is the remote outcome that the start-up
    // waits for.
    remote->Deliver({{"X", "1"}});
    double start = ff::Time::RealtimeSinceStartup();
    double started = RunUntil([] { return Velkit::InitializationComplete(); }, 20);
    ASSERT_GT(started, 0);
    // The condition is looked at between stepped frames, so the start falls near the time-out and
    // not exactly on it.
    EXPECT_NEAR(started - start, AttributionProvider::TimeoutSeconds, 0.2);
}

// An attribution answer that carries no data (a failure) came during the first-session wait:
// the answer is in, so the ads start at the end of the wait instead of waiting for another.
TEST_F(KitTest, AnAnswerWithoutDataDuringTheFirstSessionWaitStillStartsTheAds) {
    ff::sdk::TestSdkConfig config;
    config.attribution.fails = true;
    config.attribution.answerDelaySeconds = 0.5;
    InstallSdks(config);
    GrantAll();
    Velkit::StartVelkit();
    remote->Deliver({{"X", "1"}});
    double start = ff::Time::RealtimeSinceStartup();
    double started = RunUntil([] { return Velkit::InitializationComplete(); }, 20);
    ASSERT_GT(started, 0) << "the ads waited for conversion data that will never come";
    // The failed answer arrives after 0.5 s, inside the fixed wait, so the end of that wait
    // decides. The extra second leaves room for frames, but not for a second wait for attribution.
    EXPECT_LT(started - start, Velkit::Instance()->FirstSessionWaitSeconds() + 1);
    AttributionProvider* provider = Velkit::Instance()->attributionProvider();
    // HasConversionData says that an answer has come, not that it holds anything. After a failure
    // it is true while GetConversionData is empty, so callers have to test the data itself before
    // using it.
    EXPECT_TRUE(provider->HasConversionData());
    EXPECT_FALSE(provider->GetConversionData());
}

TEST_F(KitTest, InitialisationWaitsForTheRemoteOutcomeWhenConfigured) {
    ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
    InstallSdks();
    GrantAll();
    Velkit::StartVelkit();
    // A later session has no fixed wait, so after 12 s the missing remote outcome is what still
    // blocks the ads.
    RunSeconds(12);
    EXPECT_FALSE(Velkit::InitializationComplete()) << "no remote outcome yet";
    remote->Fail();  // a failed fetch starts the ads like a successful one
    EXPECT_GT(RunUntil([] { return Velkit::InitializationComplete(); }, 5), 0);
    EXPECT_NE(Velkit::Instance()->adsProvider(), nullptr);
}

// deeplink_wait_time goes before deepling_wait_time: with 1 and 4 given, the wait is 1 s. Text
// that is no number gives 6 s, the same as having neither key.
TEST_F(KitTest, WaitTimeReadsEitherKeyAndFallsBackOnNonNumbers) {
    struct Case {
        const char* extraKeys;
        float seconds;
    } cases[] = {
        {"<key>deeplink_wait_time</key><string>2.5</string>", 2.5f},
        {"<key>deepling_wait_time</key><string>3</string>", 3.0f},
        {"<key>deeplink_wait_time</key><string>soon</string>", 6.0f},
        {"<key>deeplink_wait_time</key><string>1</string><key>deepling_wait_time</key><string>4</"
         "string>",
         1.0f},
        {"", 6.0f},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<plist><dict>") + c.extraKeys + "</dict></plist>";
        std::string error;
        auto parsed = ParseLocalConfiguration(text, "test", error);
        ASSERT_TRUE(parsed) << error;
        // Evaluate the same rule the facade uses, through a facade with this configuration.
        Velkit::ResetForNewRun();
        Velkit::StartVelkit();
        auto* v = Velkit::Instance();
        // configuration() hands out a const reference, so the cast is what lets the row's
        // dictionary replace the loaded one. It works after the start because the wait is worked
        // out from the configuration when it is asked for.
        const_cast<std::optional<LocalConfiguration>&>(v->configuration()) = *parsed;
        EXPECT_FLOAT_EQ(v->FirstSessionWaitSeconds(), c.seconds) << c.extraKeys;
        // The facade has to be gone before the next row resets the run and starts another one with
        // its own configuration.
        ff::Destroy(v->gameObject());
        engine->Step();
    }
    // The last row leaves a destroyed facade behind, and in that state StartVelkit creates no new
    // one until the run is reset.
    Velkit::ResetForNewRun();
}

// The region comes from the country service over the Java bridge, so on the desktop it follows
// --locale and the device file, not the process's own locale.
TEST(VelkitDeviceRegion, TheCountryServicesAlpha3AnswerBecomesAlpha2) {
    namespace names = ff::android::JavaNames;
    using ff::test::RecordingJavaBridge;
    std::string answer;
    auto bridge = std::make_shared<RecordingJavaBridge>();
    bridge->AnswerValue(std::string(names::CountryServiceClass),
                        std::string(names::CountryServiceInstance),
                        ff::android::JavaObjectRef(
                            RecordingJavaBridge::Object(std::string(names::CountryServiceClass))));
    // The handler reads answer by reference, so the loop below changes the country by assigning
    // the string, without scripting the bridge again.
    bridge->Script(std::string(names::CountryServiceClass), std::string(names::GetIsoCountry),
                   [&answer](const ff::android::JavaArgs&) { return answer; });
    ff::android::Java::SetBridge(bridge);
    // Letter case does not matter, so "bra" gives BR. An empty answer or an unknown code such as
    // XYZ gives an empty region and not a guess.
    for (auto [country, region] : {std::pair{"DEU", "DE"}, {"bra", "BR"}, {"", ""}, {"XYZ", ""}}) {
        answer = country;
        EXPECT_EQ(Velkit::GetDeviceRegion(), region) << country;
    }
    auto without = std::make_shared<RecordingJavaBridge>();
    // A device without the country service class must yield an empty region as well, not an error.
    without->SetMissingClass(std::string(names::CountryServiceClass));
    ff::android::Java::SetBridge(without);
    EXPECT_EQ(Velkit::GetDeviceRegion(), "");

    ff::android::Java::SetBridge(nullptr);  // the desktop's stand-ins
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    // The override disagrees with LANG on purpose: BR can come only from the override, while FR
    // would mean that the process's locale was read.
    ff::android::DesktopDevice::SetLocaleOverride("pt_BR");
    EXPECT_EQ(Velkit::GetDeviceRegion(), "BR");
    ff::android::DesktopDevice::SetLocaleOverride("");
    ::unsetenv("LANG");
}

TEST(LocalConfiguration, RefusesTextsThatAreNoDictionary) {
    for (const char* text :
         {"<plist><array><string>a</string></array></plist>", "not a plist <", ""}) {
        // An array at the root, text that is not XML and empty text are all refused, and the
        // message has to carry the name passed in so that the reader knows which configuration is
        // at fault.
        std::string error;
        EXPECT_FALSE(ParseLocalConfiguration(text, "Android/AndroidConfiguration", error)) << text;
        EXPECT_NE(error.find("Android/AndroidConfiguration"), std::string::npos);
    }
    // A NUL byte in a value is refused, not passed on cut short (nor left to abort the program).
    {
        using namespace std::string_view_literals;
        std::string error;
        // The sv suffix keeps the literal's full length. As a plain C string the text would end at
        // the NUL, and the parser would see a broken plist instead of a bad value.
        EXPECT_FALSE(ParseLocalConfiguration(
            "<plist><dict><key>appId</key><string>a\0b</string></dict></plist>"sv,
            "Android/AndroidConfiguration", error));
        EXPECT_NE(error.find("\"appId\" holds a NUL"), std::string::npos) << error;
    }
    std::string error;
    // Values of other types are kept as text: the true element becomes upper-case TRUE and the
    // integer 7 becomes "7".
    auto ok = ParseLocalConfiguration(
        "<plist><dict><key>a</key><string>x</string><key>b</key><true/><key>n</key><integer>7</"
        "integer></dict></plist>",
        "t", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ((*ok)["a"], "x");
    EXPECT_EQ((*ok)["b"], "TRUE");
    EXPECT_EQ((*ok)["n"], "7");
}

TEST_F(KitTest, ParametersPreferNonEmptyRemoteValues) {
    Velkit::StartVelkit();
    // An empty remote value counts as not set, so appId comes from the local configuration. A key
    // found in neither place gives an empty string.
    remote->Deliver({{"appId", ""}, {"manual_interstitial_caching", "TRUE"}});
    EXPECT_EQ(Velkit::GetParameter("appId"), "com.fenmoor.figureforge");
    EXPECT_EQ(Velkit::GetParameter("manual_interstitial_caching"), "TRUE");
    EXPECT_EQ(Velkit::GetParameter("absent"), "");
}

TEST_F(KitTest, AfterDestructionEveryOperationIsInert) {
    Velkit::StartVelkit();
    ff::Destroy(Velkit::Instance()->gameObject());
    engine->Step();
    EXPECT_EQ(Velkit::Instance(), nullptr);
    // A destroyed facade is not brought back by a second start within the same run; that takes
    // ResetForNewRun. The static calls below therefore have to cope with a null Instance().
    Velkit::StartVelkit();
    EXPECT_EQ(Velkit::Instance(), nullptr);
    EXPECT_EQ(Velkit::GetLocalParameter("appId"), "");
    EXPECT_FALSE(Velkit::IsInterstitialReady("x"));
    // These two have no result to compare; the check is that they return without touching the
    // missing facade.
    Velkit::ShowInterstitial("x");
    Velkit::ShowBanner();
}

TEST_F(KitTest, OnlyAPermanentDisableOutlivesTheRun) {
    for (bool permanent : {false, true}) {
        SCOPED_TRACE(permanent ? "permanent" : "this run");
        // Clears the stored no-ads flag, so that neither pass depends on what was saved before it.
        ff::Settings::DeleteAll();
        Velkit::StartVelkit();
        Velkit::DisableAds(permanent);
        EXPECT_TRUE(Velkit::AreAdsDisabled());
        EXPECT_EQ(ff::Settings::GetInt(Velkit::NoAdsKey, 0), permanent ? 1 : 0);
        // The next run of the program.
        ff::Destroy(Velkit::Instance()->gameObject());
        engine->Step();
        // Plays the restart of the program: the facade's run state is dropped while the settings
        // stay, so a disable that is still in force afterwards must have come from the settings.
        Velkit::ResetForNewRun();
        Velkit::StartVelkit();
        EXPECT_EQ(Velkit::AreAdsDisabled(), permanent);
        ff::Destroy(Velkit::Instance()->gameObject());
        engine->Step();
        Velkit::ResetForNewRun();
    }
}

// Records every custom key as text.
class RecordingCrashReports final : public Orvane::CoreService, public Orvane::ICrashReportService {
  public:
    // Holds the calls of all four overloads in the order they came, so one comparison covers
    // order, values and unexpected extra keys.
    std::vector<std::pair<std::string, std::string>> keys;
    void SetCustomKey(std::string_view key, std::string_view value) override {
        keys.emplace_back(key, value);
    }
    void SetCustomKey(std::string_view key, int32_t value) override {
        keys.emplace_back(key, std::to_string(value));
    }
    void SetCustomKey(std::string_view key, float value) override {
        // std::to_string writes six decimals, so 2.5 is recorded as "2.500000".
        keys.emplace_back(key, std::to_string(value));
    }
    void SetCustomKey(std::string_view key, bool value) override {
        keys.emplace_back(key, value ? "true" : "false");
    }
    void LogMessage(std::string_view) override {}
    void SetUserId(std::string_view) override {}
    void LogException(const std::exception&) override {}
    void SetCollectionEnabled(bool) override {}

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
};

TEST_F(KitTest, CrashReportsCarryTheKitVersionAndEveryModule) {
    auto crash = std::make_shared<RecordingCrashReports>();
    // The service has to be registered before the start, since the keys are written during
    // StartVelkit: no frame is run before they are compared.
    Orvane::Core::RegisterService(crash);
    Velkit::StartVelkit();
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Velkit Version", VelkitVersion::Version}};
    for (const auto& entry : SdkCoreModules::Modules()) expected.push_back(entry);
    EXPECT_EQ(crash->keys, expected);
}

// Without a consent service every consent counts as unanswered: nothing starts, and nothing
// that asks for consent fails.
TEST(KitWithoutConsent, StartsWaitsAndAnswersWithoutTheService) {
    // KitTest brings a consent service of its own, so this test builds the engine and registers
    // the services by hand, with the remote configuration as the one service.
    ff::Settings::UseBackend(nullptr);
    ff::Application::SetHeadless(true);
    auto engine = std::make_unique<ff::Engine>();
    Velkit::ResetForNewRun();
    Orvane::Core::RegisterService(std::make_shared<FakeRemoteConfig>());
    Orvane::Core::Initialize();
    Velkit::StartVelkit();
    ASSERT_NE(Velkit::Instance(), nullptr);
    for (int i = 0; i < 12 * 60; ++i) engine->Step();
    EXPECT_EQ(Velkit::Instance()->attributionProvider(), nullptr);
    EXPECT_FALSE(Velkit::InitializationComplete());
    Velkit::SetReviewMode(true);
    bool shown = false;
    // The callback must run even though there is no view to show; code that continues from it
    // would otherwise hang. Its argument is ignored, as only the completion matters here.
    Velkit::ShowConsent().Then([&shown](bool) { shown = true; });
    engine->Step();
    EXPECT_TRUE(shown) << "no consent view to wait for";
    // Taken down in order: the facade goes while the engine can still step, then the services,
    // then the engine, and last the run state, so that a later test can start a facade again.
    ff::Destroy(Velkit::Instance()->gameObject());
    engine->Step();
    Orvane::Core::ShutDown(true);
    engine.reset();
    Velkit::ResetForNewRun();
}

// The delay is 2^(attempt/2) seconds, at most 64. Attempt 3 gives 2.828 s, attempt 12 reaches the
// cap exactly, and attempt 40 would be 2^20 s without it.
TEST(MediationAdsProvider, BackOffGrowsAndIsCapped) {
    struct Case {
        float attempt, seconds;
    } cases[] = {{1, 1.41421f}, {2, 2}, {3, 2.82843f}, {8, 16}, {12, 64}, {40, 64}};
    for (const Case& c : cases)
        EXPECT_NEAR(MediationAdsProvider::RetryDelaySeconds(c.attempt), c.seconds, 1e-3)
            << c.attempt;
}

TEST_F(KitTest, LifetimeRevenueLeavesOutUnusableValues) {
    auto* tracker = ff::GameObject::Create("t")->AddComponent<AdImpressionTracker>();
    ff::Settings::SetString(AdImpressionTracker::RevenueKey, "1.25");
    // Loads the stored 1.25 into the tracker, so the next amount is added to it and makes 1.26.
    tracker->GetLifetimeRevenue();
    tracker->IncreaseLifetimeRevenue(0.01);
    // One NaN or infinity added to the sum would spoil it for good, and -1 would bring it down to
    // 0.26, so such amounts must leave it as it is.
    for (double bad : {std::nan(""), -1.0, double(INFINITY)}) tracker->IncreaseLifetimeRevenue(bad);
    EXPECT_NEAR(tracker->lifetimeRevenue(), 1.26, 1e-9);
    // Reads the total back from the settings, which shows that the stored value, and not just the
    // one in memory, stayed at 1.26.
    tracker->GetLifetimeRevenue();
    EXPECT_NEAR(tracker->lifetimeRevenue(), 1.26, 1e-9);
}

// The facade and the mechanisms hold the provider by handle: once its object is gone every
// holder answers as before the provider existed, instead of reading freed memory.
TEST_F(KitTest, AProviderThatIsGoneIsNoLongerRead) {
    ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
    InstallSdks();
    GrantAll();
    Velkit::StartVelkit();
    remote->Fail();
    ASSERT_GT(RunUntil([] { return Velkit::InitializationComplete(); }, 5), 0);
    // An ad must be ready before the provider goes; otherwise the false answers further down could
    // just mean that nothing had loaded yet.
    ASSERT_GT(RunUntil([] { return Velkit::IsInterstitialReady("p"); }, 5), 0);
    // The cast reaches the component behind the provider pointer, whose game object is what gets
    // destroyed.
    auto* provider = dynamic_cast<ff::Component*>(Velkit::Instance()->adsProvider());
    ASSERT_NE(provider, nullptr);
    ff::Destroy(provider->gameObject());
    engine->Step();
    EXPECT_EQ(Velkit::Instance()->adsProvider(), nullptr);
    EXPECT_EQ(BannerMechanism::Instance()->AdsProvider(), nullptr);
    EXPECT_FALSE(Velkit::IsInterstitialReady("p"));
    EXPECT_FALSE(Velkit::IsRewardedReady("p"));
    EXPECT_FALSE(Velkit::IsRewardedShowed());
    // These calls return nothing to check. They must do no harm without a provider, and the frames
    // run after them give any work they may have put off a chance to fail here.
    Velkit::StartCachingInterstitial();
    Velkit::ShowBanner();
    Velkit::ShowInterstitial("p");
    RunSeconds(0.1);
}

}  // namespace
}  // namespace kit::test
