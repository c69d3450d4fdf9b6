/*
 * Checks two lifetimes across scene loads: GameManager stays for the whole launch and applies its
 * settings once, while GamePlayManager belongs to its scene and is replaced with it. The fixture
 * registers a small scene that holds only a GameManager, so each load creates another copy beside
 * the surviving one. A counting analytics SDK shows how often the launch work really ran.
 */
#include <gtest/gtest.h>

#include "Game/Flow/GameManager.h"
#include "Game/GameTestFixture.h"
#include "Platform/Sdk/GameAnalytics.h"

namespace game_test {
namespace {

// A scene with the persistent manager, as the game scene has; every reload brings a copy.
class GameManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ff::sdk::GameAnalytics::Install(std::make_unique<CountingSdk>(&initializations));
        ff::SceneManager::RegisterScene("Persistent", [](ff::Scene& scene) {
            scene.CreateObject("GameManager")->AddComponent<GameManager>();
        });
    }
    void TearDown() override {
        // The SDK holds a pointer to the fixture's counter, so it is uninstalled before the
        // fixture goes away.
        ff::sdk::GameAnalytics::Install(nullptr);
        GameTest::TearDown();
    }

    struct CountingSdk final : ff::sdk::IGameAnalyticsSdk {
        explicit CountingSdk(int* count) : count_(count) {}
        // The comma expression counts the call and then reports success.
        bool Initialize() override { return ++*count_, true; }
        void LogEvent(const std::string&, const ff::sdk::AnalyticsParameters&) override {}
        int* count_;
    };
    int initializations = 0;
};

TEST_F(GameManagerTest, LaunchSettingsApplyOncePerLaunch) {
    // Frame rate and sleep timeout are first set to other values, so the checks below prove that
    // the manager changed them.
    ff::Application::SetTargetFrameRate(-1);
    ff::Screen::SetSleepTimeout(ff::SleepTimeout::SystemSetting);
    ASSERT_TRUE(ff::SceneManager::LoadSceneNow("Persistent"));
    Frames(1);
    EXPECT_EQ(ff::Application::TargetFrameRate(), 60);
    EXPECT_EQ(ff::Screen::GetSleepTimeout(), ff::SleepTimeout::NeverSleep);
    // Compared with at least, because the capacities may already have been larger than the manager
    // asks for.
    EXPECT_GE(ff::Tween::TweenCapacity(), 750);
    EXPECT_GE(ff::Tween::SequenceCapacity(), 75);
    EXPECT_TRUE(ff::sdk::GameAnalytics::IsInitialized());
    ff::Handle<GameManager> first = GameManager::Instance();
    ASSERT_TRUE(first.IsValid());

    // 30 differs from the launch value of 60, so a reloaded copy that applied its settings again
    // would be noticed.
    ff::Application::SetTargetFrameRate(30);  // changed later by someone else
    for (int i = 0; i < 3; ++i) {
        ff::SceneManager::LoadScene("Persistent");
        Frames(2);
    }
    EXPECT_EQ(GameManager::Instance(), first.Get());  // survived the reloads
    EXPECT_TRUE(first->gameObject()->IsPersistent());
    EXPECT_EQ(initializations, 1);
    EXPECT_EQ(ff::Application::TargetFrameRate(), 30);  // the copies did nothing
}

TEST_F(GameManagerTest, SceneSingletonsOfAReloadedSceneRegisterAfresh) {
    LoadScene();
    Frames(1);
    ff::Handle<GamePlayManager> old = game();
    // A second controller in the same scene removes its own object.
    ff::GameObject* copy = engine().scene().CreateObject("Copy");
    auto* second = copy->AddComponent<GamePlayManager>();
    int starts = 0;
    // Subscribed before the copy's first frame, so a start by the duplicate would be counted.
    auto c = second->OnGameStart.Subscribe([&] { ++starts; });
    Frames(1);
    EXPECT_EQ(starts, 0);  // the copy never started
    EXPECT_EQ(game(), old.Get());
    EXPECT_EQ(Object("Copy"), nullptr);

    ff::SceneManager::LoadScene("GameScene");
    Frames(1);
    // The handle shows that the old controller is really gone; the new scene's controller must
    // then take over the instance, not be rejected as a duplicate.
    EXPECT_FALSE(old.IsValid());
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(game()->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game_test
