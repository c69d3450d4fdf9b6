// Ads through the facade with the test SDKs answering from their own threads: every event
// reaches the game on the main thread, and a rewarded view pays exactly once.

#include <thread>

#include "Kit/CrossPromo.h"
#include "Kit/KitFixture.h"
#include "Kit/Mechanisms.h"
#include "Platform/Sdk/TestAdOverlay.h"

namespace kit::test {
namespace {

// A house ad that closes as soon as it is shown.
struct FakeHouseAd final : ICrossPromoAd {
    explicit FakeHouseAd(int& counter) : shows(counter) {}
    void Show() override {
        // Shown and Hidden both fire inside Show, so a caller must be ready for the view to be
        // over before the call returns.
        ++shows;
        Shown.Invoke();
        Hidden.Invoke();
    }
    void Destroy() override {}
    int& shows;
};

// Counts the facade's ad events for one kit at a time. The counters belong to the fixture object,
// so a test that rebuilds the kit inside a loop has to clear them and the connections itself.
class AdsFlowTest : public KitTest {
  protected:
    // Brings the kit up to the point where a rewarded video is loaded. The SDKs are installed and
    // consent is granted before the start, and the remote table is delivered after it. Anything a
    // test wants in the table or in the config must therefore be set before this call.
    void StartAds(ff::sdk::TestSdkConfig config) {
        ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
        InstallSdks(config);
        GrantAll();
        Velkit::StartVelkit();
        remote->Deliver(table);
        ASSERT_GT(RunUntil([] { return Velkit::IsRewardedReady("p"); }, 20), 0);
        // Each handler checks its thread as well as counting, so an SDK callback passed straight
        // through from its own thread fails the test even when the totals are right.
        auto count = [this](ff::Event<>& e, int& n) {
            connections.push_back(e.Subscribe([&n] {
                EXPECT_TRUE(ff::MainThread::IsMainThread());
                ++n;
            }));
        };
        count(Velkit::VideoSuccessEvent(), success);
        count(Velkit::VideoCancelEvent(), cancel);
        count(Velkit::VideoFailEvent(), fail);
        count(Velkit::InterstitialCloseEvent(), closed);
        count(Velkit::InterstitialFailEvent(), interFail);
    }
    // Delivered by StartAds; tests add their remote keys here first.
    Orvane::RemoteConfigTable table{{"X", "1"}};
    int success = 0, cancel = 0, fail = 0, closed = 0, interFail = 0;
    std::vector<ff::Connection> connections;
};

TEST_F(AdsFlowTest, RewardedPaysOnceWhateverTheOrderOfRewardAndClose) {
    // The reward and the close can arrive in either order. A full watch must give one success and
    // no cancel in both orders, so a close that comes first must not be taken for a cancel. Only
    // the early close gives a cancel.
    struct Case {
        bool rewardAfterHidden;
        ff::sdk::OverlayAnswer answer;
        int success, cancel;
    } cases[] = {
        {false, ff::sdk::OverlayAnswer::WatchToEnd, 1, 0},
        {true, ff::sdk::OverlayAnswer::WatchToEnd, 1, 0},
        {false, ff::sdk::OverlayAnswer::CloseEarly, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reward after hidden " << c.rewardAfterHidden);
        // Rebuilds the kit by hand so that each case starts with its own SDK config and no view
        // left over from the case before.
        TearDown();
        SetUp();
        success = cancel = fail = 0;
        connections.clear();
        ff::sdk::TestSdkConfig config;
        config.mediation.rewardAfterHidden = c.rewardAfterHidden;
        config.mediation.headlessAnswer = c.answer;
        config.mediation.rewardedSeconds = 2;
        StartAds(config);
        Velkit::ShowRewarded("Revive");
        EXPECT_TRUE(Velkit::IsRewardedShowed());
        // Longer than the 2 second video, which leaves time for a reward that comes after the
        // close.
        RunSeconds(5);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(fail, 0);
        EXPECT_FALSE(Velkit::IsRewardedShowed());
        connections.clear();
    }
}

TEST_F(AdsFlowTest, NothingReadyFailsOneFrameLaterWithTheRequestsPlacement) {
    ff::sdk::TestSdkConfig config;
    StartAds(config);
    std::vector<std::string> failedAt;
    IAdsProvider* provider = Velkit::Instance()->adsProvider();
    // This is the provider's own event, which carries the placement. The facade's refusal of
    // "second" raises the game's fail event but not this one, so the list ends with "third" alone.
    connections.push_back(provider->VideoFailEvent.Subscribe(
        [&failedAt](const std::string& placement) { failedAt.push_back(placement); }));
    Velkit::ShowRewarded("first");  // uses the loaded video
    RunSeconds(0.02);
    Velkit::ShowRewarded("second");  // the next one is still loading
    EXPECT_EQ(fail, 0) << "never inside the call";
    engine->Step();
    EXPECT_EQ(fail, 1);
    // The provider asked directly, as a caller that skips the readiness check would.
    provider->ShowVideo("third");
    engine->Step();
    EXPECT_EQ(failedAt, std::vector<std::string>{"third"}) << "not the previous show's";
}

// The refresh period: a number above 0, else the default; a non-number keeps the period in use.
TEST_F(AdsFlowTest, TheBannerRefreshPeriodIsAlwaysAboveZero) {
    struct Case {
        // A null value leaves the key out of the table. "soon" gives 20 because the kit is new in
        // each case, so the period in use is still the default.
        const char* value;
        float seconds;
    } cases[] = {{nullptr, 20}, {"15.5", 15.5f}, {"0", 20}, {"-5", 20}, {"soon", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        TearDown();
        SetUp();
        connections.clear();
        // The table outlives the rebuilt kit, so a period from the case before would otherwise
        // still be in it.
        table = {{"X", "1"}};
        if (c.value) table["BannerRefreshTime"] = c.value;
        StartAds({});
        Velkit::ShowBanner();
        ASSERT_TRUE(BannerMechanism::BannerOnScreen());
        // No frame has run since the banner came up, so the timer still holds the whole period.
        EXPECT_FLOAT_EQ(BannerMechanism::Instance()->refreshTimer(), c.seconds);
        Velkit::HideBanner();
        connections.clear();
    }
}

TEST_F(AdsFlowTest, LoadFailuresRetryWithGrowingDelays) {
    ff::sdk::TestSdkConfig config;
    // No load ever succeeds. StartAds can't be used here, since it waits for a rewarded video to
    // become ready.
    config.mediation.fillRate = 0;
    config.mediation.loadDelaySeconds = 0.1;
    ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
    InstallSdks(config);
    GrantAll();
    Velkit::StartVelkit();
    remote->Deliver({{"X", "1"}});
    RunUntil([] { return Velkit::InitializationComplete(); }, 20);
    RunSeconds(1);
    // The three readings bound two windows of 10 seconds each. The first second is left out, so
    // both windows hold retries and not the first loads.
    int early = mediation->LoadRequests();
    RunSeconds(10);
    int later = mediation->LoadRequests();
    RunSeconds(10);
    // Two formats retrying: delays grow, so the second window sees fewer tries than a fixed
    // delay would give.
    EXPECT_GT(later, early);
    EXPECT_LT(mediation->LoadRequests() - later, later - early);
    EXPECT_FALSE(Velkit::IsInterstitialReady("FightEnd"));
}

TEST_F(AdsFlowTest, InterstitialTakesTheBannerDownAndPutsItBack) {
    ff::sdk::TestSdkConfig config;
    config.mediation.interstitialSeconds = 1;
    StartAds(config);
    ASSERT_GT(RunUntil([] { return Velkit::IsInterstitialReady("FightEnd"); }, 10), 0);
    Velkit::ShowBanner();
    ASSERT_TRUE(BannerMechanism::BannerOnScreen());
    Velkit::ShowInterstitial("FightEnd");
    // The banner is already down when the call returns, with no frame run in between, so it never
    // shares the screen with the interstitial.
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    EXPECT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
    RunSeconds(2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    // A banner put back by the close must still obey the game's own hide.
    Velkit::HideBanner();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
}

TEST_F(AdsFlowTest, EveryThirdInterstitialIsAHouseAdWhileBothAreThere) {
    int houseShows = 0;
    // Offers house ads for interstitials alone; the other units get null and stay with the
    // mediation.
    CrossPromoAds::SetSource([&houseShows](AdUnit unit) -> std::shared_ptr<ICrossPromoAd> {
        if (unit != AdUnit::Interstitial) return nullptr;
        return std::make_shared<FakeHouseAd>(houseShows);
    });
    table["QuilloInterstitialInterval"] = "3";
    ff::sdk::TestSdkConfig config;
    config.mediation.interstitialSeconds = 0.5;
    StartAds(config);
    std::vector<int> house;
    for (int request = 1; request <= 4; ++request) {
        // Both sources ready: the mediated one has loaded again since the last show.
        ASSERT_TRUE(
            RunUntil([this] { return mediation->IsInterstitialReady("test-interstitial"); }, 10));
        int before = houseShows;
        Velkit::ShowInterstitial("FightEnd");
        RunSeconds(1.5);
        // Stores the difference for this request, so the list shows which request got the house ad
        // and not just how many did.
        house.push_back(houseShows - before);
    }
    EXPECT_EQ(house, (std::vector<int>{0, 0, 1, 0}));
    // The house ad's close counts too: three mediated closes and one house close reach the game
    // through the same event.
    EXPECT_EQ(closed, 4);
    // The source refers to a counter local to this test, so it is taken away before that counter
    // goes out of scope.
    CrossPromoAds::SetSource(nullptr);
}

// A house banner that the service retires (a newer queue replaced it) while the mechanism holds
// it for its next turn.
struct RetirableHouseBanner final : ICrossPromoAd {
    // Counts the call even when retired but raises Shown only while live, so the test can tell a
    // banner that was asked in vain from one that was not asked.
    void Show() override {
        ++showCalls;
        if (!retired) Shown.Invoke();
    }
    void Destroy() override {}
    bool IsRetired() const override { return retired; }
    bool retired = false;
    int showCalls = 0;
};

TEST_F(AdsFlowTest, ARetiredHouseBannerIsReplacedOnItsNextTurn) {
    std::vector<std::shared_ptr<RetirableHouseBanner>> handedOut;
    CrossPromoAds::SetSource([&handedOut](AdUnit unit) -> std::shared_ptr<ICrossPromoAd> {
        if (unit != AdUnit::Banner) return nullptr;
        // The test keeps a share of each banner, so it can retire one that the mechanism is
        // holding, and the list's size tells how often the source was asked.
        return handedOut.emplace_back(std::make_shared<RetirableHouseBanner>());
    });
    // With an interval of 1 each turn belongs to the house banner, so no mediated banner mixes
    // into the counts.
    table["QuilloBannerInterval"] = "1";
    StartAds({});
    int shown = 0;
    ff::Connection counted = BannerMechanism::Instance()->BannerShown.Subscribe([&] { ++shown; });
    Velkit::ShowBanner();
    ASSERT_EQ(handedOut.size(), 1u);
    EXPECT_EQ(shown, 1);

    handedOut[0]->retired = true;
    // The first turn finds the held banner retired and fetches a second one; the next two turns
    // reuse that one. That gives two banners handed out, three shows of the second, and 1 + 3 = 4
    // shown events.
    for (int turn = 0; turn < 3; ++turn) {
        Velkit::HideBanner();
        Velkit::ShowBanner();
    }
    ASSERT_EQ(handedOut.size(), 2u) << "one fresh banner, then held across turns";
    EXPECT_EQ(handedOut[0]->showCalls, 1) << "the retired banner is never asked to show again";
    EXPECT_EQ(handedOut[1]->showCalls, 3);
    EXPECT_EQ(shown, 4);
    Velkit::HideBanner();
    CrossPromoAds::SetSource(nullptr);
}

// The game asks for the banner as soon as ads start, before the mediation SDK is up.
TEST_F(AdsFlowTest, ABannerAskedForBeforeTheSdkIsUpComesUpWithIt) {
    ff::Settings::SetInt(Velkit::FirstSessionKey, 0);
    ff::sdk::TestSdkConfig config;
    config.mediation.initDelaySeconds = 1;
    InstallSdks(config);
    GrantAll();
    // Subscribed before the start, since the event is raised during it. StartAds would be too
    // late: it returns only once a video is loaded.
    ff::Connection early =
        Velkit::InitializationStartEvent().Subscribe([] { Velkit::ShowBanner(); });
    Velkit::StartVelkit();
    remote->Deliver({{"X", "1"}});
    ASSERT_GT(RunUntil([] { return Velkit::InitializationComplete(); }, 20), 0);
    // Proves that the request really came early: the kit reports itself complete while the
    // mediation, held back by its 1 second delay, is not up yet.
    EXPECT_FALSE(mediation->IsInitialized());
    RunSeconds(2);
    auto* banner = ff::sdk::TestBannerOverlay::Current();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->IsVisible());
    Velkit::HideBanner();
    EXPECT_FALSE(banner->IsVisible());
}

TEST_F(AdsFlowTest, TheMediationConsentFollowsALaterAnswer) {
    StartAds({});
    EXPECT_TRUE(mediation->consent().hasUserConsent);
    // Consent was granted at the start, so this is a change of mind in a running session. One
    // frame is enough for both flags to follow, with no restart.
    consent->SetConsentStatus(Orvane::ConsentType::PrivacyPolicy, Orvane::ConsentStatus::Denied);
    engine->Step();
    EXPECT_FALSE(mediation->consent().hasUserConsent);
    EXPECT_TRUE(mediation->consent().doNotSell);
}

TEST_F(AdsFlowTest, DisabledAdsAnswerNotReadySoNobodyWaits) {
    StartAds({});
    // Gives an interstitial time to load first, so that the "not ready" below comes from disabling
    // the ads and not from an empty slot.
    RunUntil([] { return Velkit::IsInterstitialReady("FightEnd"); }, 10);
    Velkit::DisableAds(false);
    EXPECT_FALSE(Velkit::IsInterstitialReady("FightEnd"));
    EXPECT_TRUE(Velkit::IsRewardedReady("p")) << "rewarded videos stay available";
}

}  // namespace
}  // namespace kit::test
