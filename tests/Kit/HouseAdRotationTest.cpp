/*
 * Checks how ad requests are shared out between house ads and mediated ones. A table row installs
 * a cross-promo source, delivers its interval as remote configuration, has a new rotation read it,
 * and notes four successive choices as letters to compare with the expected string. The facade is
 * started first because the interval is looked up through it.
 */
#include "Kit/HouseAdRotation.h"

#include <gtest/gtest.h>

#include "Kit/KitFixture.h"

namespace kit::test {
namespace {

class SilentAd final : public ICrossPromoAd {
  public:
    void Show() override {}
    void Destroy() override {}
};

// Which source serves four requests in a row, by interval and by what each source has ready.
TEST_F(KitTest, TheRotationPicksEveryNthAdFromTheHouseAndFallsBackToIt) {
    // Interval 3 gives the third request to the house, hence MMHM. Interval 0 uses a house ad just
    // when mediation has none, and -1 or unreadable text refuses house ads even then.
    struct Case {
        const char* interval;
        bool houseAds;
        bool mediated;
        const char* picks;  // H house ad, M mediated, F fail
    } cases[] = {
        {"3", true, true, "MMHM"},   {"2", true, true, "MHMH"},   {"1", true, true, "HHHH"},
        {"3", false, true, "MMMM"},  {"0", true, true, "MMMM"},   {"0", true, false, "HHHH"},
        {"0", false, false, "FFFF"}, {"-1", true, false, "FFFF"}, {"x", true, false, "FFFF"},
    };
    Velkit::StartVelkit();
    for (const auto& c : cases) {
        CrossPromoAds::SetSource([&](AdUnit) -> std::shared_ptr<ICrossPromoAd> {
            return c.houseAds ? std::make_shared<SilentAd>() : nullptr;
        });
        remote->Deliver({{"QuilloInterstitialInterval", c.interval}});
        HouseAdRotation rotation(AdUnit::Interstitial);
        rotation.ReadInterval(switches::QuilloInterstitialInterval);
        std::string picks;
        for (int i = 0; i < 4; ++i) {
            switch (rotation.Choose([&] { return c.mediated; })) {
                case HouseAdRotation::Pick::HouseAd:
                    rotation.ShowHouseAd();
                    picks += 'H';
                    break;
                case HouseAdRotation::Pick::Mediated:
                    picks += 'M';
                    break;
                case HouseAdRotation::Pick::Fail:
                    picks += 'F';
                    break;
            }
        }
        EXPECT_EQ(picks, c.picks) << "interval " << c.interval << ", house ads " << c.houseAds
                                  << ", mediated " << c.mediated;
        EXPECT_EQ(rotation.IsReady([&] { return c.mediated; }), c.picks[0] != 'F');
    }
    // The installed source refers to a row of this test's table, so it must not stay in place once
    // the table is gone.
    CrossPromoAds::SetSource({});
}

}  // namespace
}  // namespace kit::test
