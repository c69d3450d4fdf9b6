// The ads provider's reloads against a model of its back-off: seeded random sequences of load
// answers (no fill, fill), shows of loaded ads and steps of the real clock, with an SDK whose
// every load the test answers. After the n-th load failure in a row of a format the next load
// of that format is asked for 2^(n/2) seconds of real time later (never more than the
// provider's cap); a fill resets the count; a shown ad is replaced at once; nothing else asks
// for a load.

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "Kit/KitFixture.h"
#include "Kit/MediationAdsProvider.h"
#include "Platform/Engine/Debug.h"

namespace kit::test {
namespace {

// A mediation SDK whose loads wait for the test's answer. Its callbacks come on the calling
// thread; the provider hands them to the main thread as it does for the real SDK's.
class ScriptedMediationSdk final : public ff::sdk::IMediationSdk {
  public:
    struct Format {
        std::vector<double> requests;  // real time of each load asked for
        bool pending = false;          // a load waits for its answer
        bool ready = false;            // a loaded ad waits to be shown
    };
    Format rewarded, interstitial;

    void Answer(bool interstitialFormat, bool fill) {
        Format& f = interstitialFormat ? interstitial : rewarded;
        f.pending = false;
        f.ready = fill;
        if (interstitialFormat)
            fill ? listener_.interstitialLoaded("i") : listener_.interstitialLoadFailed("i", 204);
        else
            fill ? listener_.rewardedLoaded("v") : listener_.rewardedLoadFailed("v", 204);
    }

    void SetListener(ff::sdk::MediationListener listener) override { listener_ = listener; }
    bool IsInitialized() const override { return initialized_; }
    void SetSdkKey(const std::string&) override {}
    void Initialize() override {
        initialized_ = true;
        listener_.sdkInitialized();
    }
    void SetUserId(const std::string&) override {}
    void SetHasUserConsent(bool) override {}
    void SetDoNotSell(bool) override {}
    void SetSocialDataProcessingOptions(const std::vector<std::string>&) override {}
    void LoadRewarded(const std::string&) override { Request(rewarded); }
    bool IsRewardedReady(const std::string&) const override { return rewarded.ready; }
    void ShowRewarded(const std::string&, const std::string& placement) override {
        rewarded.ready = false;
        listener_.rewardedDisplayed({"v", "test", placement, "c", 0});
        listener_.rewardedHidden({"v", "test", placement, "c", 0});
    }
    void LoadInterstitial(const std::string&) override { Request(interstitial); }
    bool IsInterstitialReady(const std::string&) const override { return interstitial.ready; }
    void ShowInterstitial(const std::string&, const std::string& placement) override {
        interstitial.ready = false;
        listener_.interstitialDisplayed({"i", "test", placement, "c", 0});
        listener_.interstitialHidden({"i", "test", placement, "c", 0});
    }
    void CreateBottomBanner(const std::string&) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    std::string Version() const override { return "scripted"; }

  private:
    static void Request(Format& f) {
        f.requests.push_back(ff::Time::RealtimeSinceStartup());
        f.pending = true;
    }
    ff::sdk::MediationListener listener_;
    bool initialized_ = false;
};

// One format as the back-off rules see it.
struct BackOffModel {
    int failures = 0;  // in a row
    // The one load expected next: asked for no sooner than `from` and no later than `until`.
    std::optional<std::pair<double, double>> expected;

    // An answer or a show at `now` takes effect in the next frame's main-thread pump, and a
    // wait ends in the first frame at or after its end: up to two frames later.
    static constexpr double Slack = 0.5 + 1e-6;

    static double Delay(int failures) {
        return std::min<double>(MediationAdsProvider::MaxRetryDelaySeconds,
                                std::pow(2.0, failures / 2.0));
    }
    void NoFill(double now) {
        ++failures;
        expected = {now + Delay(failures), now + Delay(failures) + Slack};
    }
    void Fill() { failures = 0; }
    void Shown(double now) { expected = {now, now + Slack}; }
};

class ProviderBackOffModelTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ff::Debug::SetStandardErrorEnabled(false);  // a line per failed load
        sdk = std::make_shared<ScriptedMediationSdk>();
        ff::sdk::Sdks::Install(sdk, nullptr, nullptr);
        provider =
            ff::GameObject::Create("MediationAdsProvider")->AddComponent<MediationAdsProvider>();
        provider->Initialize(true);
    }
    void TearDown() override {
        KitTest::TearDown();
        ff::Debug::SetStandardErrorEnabled(true);
    }

    std::shared_ptr<ScriptedMediationSdk> sdk;
    MediationAdsProvider* provider = nullptr;
};

TEST_F(ProviderBackOffModelTest, EveryReloadComesWhenTheBackOffSays) {
    int longestRun = 0, checkedLoads = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        if (seed > 1) {
            TearDown();
            SetUp();
        }
        std::mt19937 random(seed);
        auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
        BackOffModel models[2];  // rewarded, interstitial
        ScriptedMediationSdk::Format* formats[2] = {&sdk->rewarded, &sdk->interstitial};
        size_t seen[2] = {0, 0};
        double start = ff::Time::RealtimeSinceStartup();
        for (auto& m : models) m.Shown(start);  // the set-up loads both formats at once
        // One frame, then every load the provider asked for in it is held against the model.
        auto step = [&] {
            engine->Step(0.25f);
            double now = ff::Time::RealtimeSinceStartup();
            for (int f = 0; f < 2; ++f) {
                SCOPED_TRACE(f == 0 ? "rewarded" : "interstitial");
                const auto& requests = formats[f]->requests;
                BackOffModel& m = models[f];
                for (; seen[f] < requests.size(); ++seen[f]) {
                    double at = requests[seen[f]];
                    ASSERT_TRUE(m.expected) << "a load at " << at << " s that nothing asked for";
                    ASSERT_GE(at, m.expected->first) << "after " << m.failures << " failures";
                    ASSERT_LE(at, m.expected->second) << "after " << m.failures << " failures";
                    m.expected.reset();
                    ++checkedLoads;
                }
                if (m.expected) {
                    ASSERT_LE(now, m.expected->second)
                        << "no load by " << now << " s after " << m.failures << " failures";
                }
            }
        };
        for (int action = 0; action < 150; ++action) {
            SCOPED_TRACE(testing::Message() << "action " << action);
            int f = chance(0.5) ? 0 : 1;
            double now = ff::Time::RealtimeSinceStartup();
            if (formats[f]->pending && !models[f].expected && chance(0.8)) {
                bool fill = chance(0.25);
                sdk->Answer(f == 1, fill);
                fill ? models[f].Fill() : models[f].NoFill(now);
                longestRun = std::max(longestRun, models[f].failures);
            } else if (formats[f]->ready && chance(0.5)) {
                if (f == 0)
                    provider->ShowVideo("p");
                else
                    provider->ShowAdWithLocation("p");
                models[f].Shown(now);
            }
            int quarters = std::vector<int>{
                1, 2, 6, 16, 60, 300}[std::uniform_int_distribution<>(0, 5)(random)];
            for (int q = 0; q < quarters; ++q) {
                step();
                if (HasFatalFailure()) return;
            }
        }
    }
    // Runs long enough to reach the cap, and many loads checked.
    EXPECT_GE(BackOffModel::Delay(longestRun), MediationAdsProvider::MaxRetryDelaySeconds);
    EXPECT_GT(checkedLoads, 500);
}

}  // namespace
}  // namespace kit::test
