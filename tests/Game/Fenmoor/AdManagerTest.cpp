// The game's ad glue over the kit with the test SDKs: the remote configuration fetch and the
// banner switch that may only arrive after the kit is up.

#include <gtest/gtest.h>

#include <optional>

#include "Game/Fenmoor/AdManager.h"
#include "Kit/KitFixture.h"
#include "Kit/Mechanisms.h"

namespace {

class AdManagerTest : public kit::test::KitTest {
  protected:
    void TearDown() override {
        if (auto* manager = Fenmoor::AdManager::Instance()) ff::Destroy(manager->gameObject());
        KitTest::TearDown();
    }
    size_t Listeners() const {
        return remote->RemoteConfigLoadingSucceeded().ListenerCount() +
               remote->RemoteConfigLoadingFailed().ListenerCount();
    }
};

// Each fetch completes once with its outcome and then listens no more: left subscribed, every
// later fetch's outcome would reach every earlier one.
TEST_F(AdManagerTest, AFetchCompletesWithItsOutcomeAndStopsListening) {
    // The kit's own listeners settle with the first outcome; only the fetch's count below.
    kit::Velkit::StartVelkit();
    remote->Fail();
    for (bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "loaded" : "failed");
        size_t before = Listeners();
        std::optional<bool> outcome;
        Fenmoor::RemoteDataManager::Fetch().Then([&outcome](bool ok) { outcome = ok; });
        EXPECT_EQ(Listeners(), before + 2);
        if (succeeds)
            remote->Deliver({{"INTERSTITIALS_ACTIVE", "true"}});
        else
            remote->Fail();
        engine->Step();
        EXPECT_EQ(outcome, succeeds);
        EXPECT_EQ(Listeners(), before);
    }
    std::optional<bool> loaded;
    Fenmoor::RemoteDataManager::Fetch().Then([&loaded](bool ok) { loaded = ok; });
    engine->Step();
    EXPECT_EQ(loaded, true) << "a loaded configuration answers at once";
}

// The shipped configuration starts the ads after a failed fetch too; the banner switch then
// comes with a later successful one, and the banner goes up with it.
TEST_F(AdManagerTest, TheBannerComesUpWhenItsSwitchArrivesAfterTheKitStarted) {
    ff::Settings::SetInt(kit::Velkit::FirstSessionKey, 0);
    InstallSdks();
    GrantAll();
    Fenmoor::AdManager::Ensure();
    remote->Fail();
    ASSERT_GT(RunUntil([] { return kit::Velkit::InitializationComplete(); }, 20), 0);
    RunSeconds(5);
    EXPECT_FALSE(kit::BannerMechanism::BannerOnScreen()) << "no switch yet: off by default";
    remote->Deliver({{"BANNERS_ACTIVE", "true"}});
    RunSeconds(5);
    EXPECT_TRUE(kit::BannerMechanism::BannerOnScreen());
}

}  // namespace
