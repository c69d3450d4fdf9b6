// The embedded square played by the game: its video on the caller's host and target, the move
// through the placement's ads at the end of each video, the manual modes, clicks and misuse.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "Core/ReflectionUtility.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/EmbeddedSquare.h"
#include "CrossPromotion/testing/FakeAssetsService.h"
#include "Logger/LoggerTestSupport.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Net/NetTestSupport.h"
#include "Platform/Render/Texture.h"
#include "Platform/Video/VideoPlayer.h"

namespace Orvane::CrossPromotion {
namespace {

using testing::FakeAssetsService;

// What the service reported, in order; the click target answers when the test says so.
struct Reports {
    // The targets are only registered by type and the test holds no instance of them, so they
    // report through statics, which SetUp clears for each test.
    static inline std::vector<std::string> impressions;
    static inline std::vector<std::string> clicks;
    // Each click stays in progress until the test calls SetResult on its entry here.
    static inline std::vector<ff::TaskSource<bool>> pendingClicks;
};

// Supplies no ads of its own; the tests hand them to the controller with SetWaterfallsData. The
// signature task is already complete when returned, so nothing waits on it.
class SilentSource final : public IWaterfallsSource {
  public:
    void Initialize(ControllerLookup) override {}
    void Deinitialize() override {}
    ff::Task<std::string> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                       const std::string&) override {
        ff::TaskSource<std::string> none;
        none.SetResult("");
        return none.GetTask();
    }
};

class RecordingImpressions final : public IImpressionTarget {
  public:
    int Priority() const override { return 1000; }
    // Answers true before returning, so an impression is recorded and finished within one call,
    // unlike the clicks below.
    ff::Task<bool> ExecuteImpression(AdUnit, const DisplayedAdInfo& info) override {
        Reports::impressions.push_back(info.promotedAppId);
        ff::TaskSource<bool> done;
        done.SetResult(true);
        return done.GetTask();
    }
};

class HeldClicks final : public IClickTarget {
  public:
    int Priority() const override { return 1000; }
    ff::Task<bool> ExecuteClick(AdUnit, const DisplayedAdInfo& info) override {
        Reports::clicks.push_back(info.promotedAppId);
        Reports::pendingClicks.emplace_back();
        return Reports::pendingClicks.back().GetTask();
    }
};

// Goes through text because the configuration takes the engine's own read-only Document, not an
// nlohmann value. The text comes from dump, so it is well-formed JSON.
std::shared_ptr<const ff::data::Document> Node(const nlohmann::json& json) {
    ff::data::Error error;
    auto document = ff::data::Parse(json.dump(), "test node", error);
    return std::make_shared<const ff::data::Document>(std::move(*document));
}

// The video's address is built from the app's name, so "a" gets a.mp4. Start marks addresses built
// the same way as cached, and the two must stay in step.
WaterfallEntry Entry(const std::string& app) {
    WaterfallEntry e;
    e.internalId = app;
    e.targetPlacement = "default";
    e.contentAssetsUrl["video"] = "https://cdn.example/" + app + ".mp4";
    return e;
}

class EmbeddedSquareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The function-local static makes the registration happen once per process, however many
        // tests use the fixture.
        static bool registered = [] {
            ReflectionUtility::Register<IWaterfallsSource, SilentSource>(
                {.fullName = "Test.SilentSource", .formerNames = {}});
            ReflectionUtility::Register<IImpressionTarget, RecordingImpressions>(
                {.fullName = "Test.RecordingImpressions", .formerNames = {}});
            ReflectionUtility::Register<IClickTarget, HeldClicks>(
                {.fullName = "Test.HeldClicks", .formerNames = {}});
            return true;
        }();
        (void)registered;
        Reports::impressions.clear();
        Reports::clicks.clear();
        Reports::pendingClicks.clear();
    }
    // The click test also calls this between its cases, so it must cope with running again on a
    // core that is already shut down, as it does after the last case.
    void TearDown() override {
        Core::ShutDown(true);
        FrameworkConfig::SetNode(CrossPromoConfigNode::ConfigKey, nullptr);
    }

    // Three ads whose creatives are all downloaded as soon as they are asked for.
    void Start(int behaviourOnClick = 1) {
        // The order matters: the configuration and the cached files are in place before the
        // service is registered and initialised, and the ads come last, when there is a controller
        // to take them.
        FrameworkConfig::SetNode(
            CrossPromoConfigNode::ConfigKey,
            Node({{"waterfallsSource", "Test.SilentSource"},
                  {"embeddedSquareConfiguration", {{"behaviourOnClick", behaviourOnClick}}}}));
        for (const char* app : {"a", "b", "c"})
            assets->cached["https://cdn.example/" + std::string(app) + ".mp4"] = true;
        // The lambda reads the fixture's assets, so the service must not outlive the fixture;
        // TearDown shuts the core down before the members are destroyed.
        Core::RegisterService(std::make_shared<CrossPromoService>(
            std::make_shared<AllowAllAdFilter>(), [this] { return assets; }));
        Core::Initialize();
        Service()
            .GetAdUnitController(AdUnit::EmbeddedSquare)
            .SetWaterfallsData({Entry("a"), Entry("b"), Entry("c")});
    }
    CrossPromoService& Service() { return *Core::GetService<CrossPromoService>(); }
    std::shared_ptr<EmbeddedSquare> Square() { return Service().GetAd<EmbeddedSquare>(); }
    void Show(EmbeddedSquare& square) {
        // The handler asks the square for its ad, so that information must still be readable while
        // the square is being hidden.
        square.Show(target, host, [this](EmbeddedSquare& s) {
            hiddenApps.push_back(s.CurrentlyDisplayedAdInfo().promotedAppId);
        });
    }
    // Gives the app being played, or "nothing" without a running player. It is also a check: while
    // a video plays, the player must paint into the caller's texture and use the square's own
    // asset address.
    std::string Playing(EmbeddedSquare& square) {
        ff::VideoPlayer* player = square.Player();
        if (!player || !player->isPlaying()) return "nothing";
        EXPECT_EQ(player->targetTexture(), target);
        EXPECT_EQ(player->url(), square.AssetUrl());
        return square.CurrentlyDisplayedAdInfo().promotedAppId;
    }
    // 125 frames: 120 for two seconds at 60 frames a second, and five for the end to be noticed
    // and the next video to start.
    void PlayOneVideo() { engine.RunFrames(2 * 60 + 5); }  // the desktop's stand-in clip: 2 s

    // Members are built in the order of declaration, so the engine exists before the host object
    // is created and is destroyed last. Likewise dir comes before assets, which takes its path.
    ff::Engine engine{ff::EngineConfig{}};
    ff::testing::ScratchDir dir;
    std::shared_ptr<FakeAssetsService> assets = std::make_shared<FakeAssetsService>(dir.path());
    ff::GameObject* host = ff::GameObject::Create("Square screen");
    std::shared_ptr<ff::Texture> target = std::make_shared<ff::Texture>(64, 64);
    std::vector<std::string> hiddenApps;
    Orvane::testing::EngineLogCapture log;
};

TEST_F(EmbeddedSquareTest, PlaysIntoTheCallersTargetAndMovesOnWithAnImpressionEach) {
    Start();
    auto square = Square();
    ASSERT_NE(square, nullptr);
    int shown = 0;
    // Subscribed before Show, so the first creation is counted along with the three that follow
    // it.
    ff::Connection c = square->Shown.Subscribe([&] { ++shown; });
    Show(*square);
    EXPECT_EQ(Playing(*square), "a");
    EXPECT_EQ(host->GetComponents<ff::VideoPlayer>().size(), 1u);
    const uint64_t version = target->version();
    engine.RunFrames(10);
    EXPECT_GT(target->version(), version) << "frames are painted into the caller's target";
    PlayOneVideo();
    EXPECT_EQ(Playing(*square), "b");
    // The spare frames add up: 10 + 3 * 125 = 385 frames in all, past the third video's end near
    // 360 and well short of a fourth at 480. More spare frames or more videos could skip an ad.
    PlayOneVideo();
    PlayOneVideo();
    EXPECT_EQ(Playing(*square), "a") << "round the placement's queue";
    EXPECT_EQ(Reports::impressions, (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(host->GetComponents<ff::VideoPlayer>().size(), 1u) << "one player, reused";
    square->Impress();
    EXPECT_EQ(Reports::impressions.size(), 4u) << "each show has reported already";
    // With automatic impressions off, Impress reports by itself; while they are on, it adds
    // nothing to what the show has reported.
    square->AutoExecuteImpression = false;
    square->Impress();
    EXPECT_EQ(Reports::impressions.size(), 5u);
}

TEST_F(EmbeddedSquareTest, ManualModesLoopOrHideAtTheEndOfTheVideo) {
    Start();
    struct Case {
        bool loop;
        std::string afterTwoVideos;
        std::vector<std::string> hidden;
    };
    for (const Case& c : {Case{true, "a", {}}, Case{false, "nothing", {"a"}}}) {
        hiddenApps.clear();
        Reports::impressions.clear();
        auto square = Square();
        ASSERT_NE(square, nullptr);
        // Both modes are set before Show, so they hold for the first video's end.
        square->AutoDisplayNextCreation = false;
        square->LoopCreationInManualMode = c.loop;
        bool hiddenEvent = false;
        ff::Connection h = square->Hidden.Subscribe([&] { hiddenEvent = true; });
        Show(*square);
        // Start runs once for both cases and the queue carries over, so the second case need not
        // begin with "a". The app is therefore read from the square.
        const std::string first = square->CurrentlyDisplayedAdInfo().promotedAppId;
        PlayOneVideo();
        PlayOneVideo();
        EXPECT_EQ(Playing(*square), c.loop ? first : "nothing") << "loop " << c.loop;
        EXPECT_EQ(hiddenApps.size(), c.hidden.size()) << "loop " << c.loop;
        EXPECT_EQ(hiddenEvent, !c.loop);
        EXPECT_EQ(Reports::impressions.size(), 1u) << "a loop is not a new creation";
        EXPECT_EQ(square->IsDestroyed(), !c.loop);
        if (!c.loop) {
            // The player component is looked for only after another frame, which gives its removal
            // time to finish.
            engine.RunFrames(1);
            EXPECT_TRUE(host->GetComponents<ff::VideoPlayer>().empty())
                << "the player leaves the host with the square";
        } else {
            // A looping square never ends by itself, so it is hidden here to free the shared host
            // for the next case.
            square->Hide();
        }
        engine.RunFrames(1);
    }
}

TEST_F(EmbeddedSquareTest, ClicksDispatchOneAtATimeThenDoWhatTheConfigurationSays) {
    // Behaviour 0 keeps "a" playing after a click, 1 moves on to "b" and 2 hides the square.
    struct Case {
        int behaviour;
        std::string playingAfterClick;
        bool hidden;
    };
    for (const Case& c : {Case{0, "a", false}, Case{1, "b", false}, Case{2, "nothing", true}}) {
        SCOPED_TRACE(c.behaviour);
        // The behaviour comes from the configuration, so each case needs a fresh start and the
        // matching TearDown at its end.
        Start(c.behaviour);
        Reports::clicks.clear();
        auto square = Square();
        ASSERT_NE(square, nullptr);
        int clicked = 0;
        ff::Connection k = square->Clicked.Subscribe([&] { ++clicked; });
        Show(*square);
        square->Click();
        // Left out where the first click has hidden the square, because a click on a retired
        // square logs an error instead of being dispatched.
        if (!c.hidden) square->Click();  // the first is still being dispatched
        EXPECT_EQ(Reports::clicks, std::vector<std::string>{"a"});
        EXPECT_EQ(clicked, 1);
        // The click target has not answered yet, so this shows that the configured behaviour does
        // not wait for the dispatch to finish.
        EXPECT_EQ(Playing(*square), c.playingAfterClick);
        EXPECT_EQ(square->IsDestroyed(), c.hidden);
        if (!c.hidden) {
            // The list is not cleared between cases, so back() is what picks this case's click.
            Reports::pendingClicks.back().SetResult(true);
            engine.RunFrames(3);  // the target's answer, then the service's, each a pump
            EXPECT_FALSE(square->IsClickInProgress());
            square->Click();
            EXPECT_EQ(Reports::clicks.size(), 2u) << "a finished dispatch lets the next click in";
            square->Hide();
        }
        engine.RunFrames(1);
        TearDown();
    }
}

TEST_F(EmbeddedSquareTest, MisuseIsRefusedAndRetiredSquaresStayRetired) {
    Start();
    auto square = Square();
    ASSERT_NE(square, nullptr);
    EXPECT_THROW(square->Show(), std::logic_error);
    // Returns the text of the invalid_argument, which is exactly the name of the refused
    // parameter, or "accepted" if nothing was thrown.
    auto refusal = [&](auto call) {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    auto handler = [](EmbeddedSquare&) {};
    EXPECT_EQ(refusal([&] { square->Show(target, host, nullptr); }),
              "hideElementDisplayingAdHandler");
    EXPECT_EQ(refusal([&] { square->Show(target, nullptr, handler); }), "host");
    EXPECT_EQ(refusal([&] { square->Show(nullptr, host, handler); }), "targetTexture");
    // The refused calls neither started a video nor retired the square, which is why the Show
    // below still works.
    EXPECT_EQ(Playing(*square), "nothing");

    Show(*square);
    square->Hide();
    EXPECT_EQ(hiddenApps, std::vector<std::string>{"a"});
    // After Hide each of these throws logic_error, including a second Hide. Click is tested apart
    // because it reports the same misuse through the log.
    for (auto call :
         std::vector<std::function<void()>>{[&] { Show(*square); }, [&] { square->Next(); },
                                            [&] { square->Hide(); }, [&] { square->Impress(); }})
        EXPECT_THROW(call(), std::logic_error);
    square->Click();  // logged, not thrown
    EXPECT_EQ(log.CountContaining("[CP] Exception during click."), 1u);
    EXPECT_EQ(hiddenApps.size(), 1u) << "the handler runs once";
}

TEST_F(EmbeddedSquareTest, ShowFromAnotherThreadRunsOnTheMainThreadAndAnEmptyQueueHides) {
    Start();
    auto square = Square();
    ASSERT_NE(square, nullptr);
    // The join comes before any frame runs, so Show must return without waiting for the main
    // thread; otherwise the test would hang here.
    std::thread([&] { Show(*square); }).join();
    EXPECT_EQ(Playing(*square), "nothing") << "not on the platform's thread";
    engine.RunFrames(1);
    EXPECT_EQ(Playing(*square), "a");
    // Nothing else ready: the next creation hides the square.
    Service().GetAdUnitController(AdUnit::EmbeddedSquare).SetWaterfallsData({});
    // The emptied queue leaves no next creation, so Next retires the square, and the handler still
    // sees "a" as the ad on display.
    square->Next();
    EXPECT_TRUE(square->IsDestroyed());
    EXPECT_EQ(hiddenApps, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace Orvane::CrossPromotion
