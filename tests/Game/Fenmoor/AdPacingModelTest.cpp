// The interstitial decision against a model of its rules: random sequences (seeded) of
// interstitial requests, rewarded starts, steps of the game clock and remote switch values
// (absent, empty, unparsable, negative, any letter case, padded, garbage), each request's
// decision compared with what the real AdManager did through the kit. House ads stand in for
// every ad (the mediated ones never fill) and close at once, so every request the rules let
// through is shown.
//
// The model is written from the rules alone:
//   - nothing passes while INTERSTITIALS_ACTIVE is not "true" (any case) or in review mode
//     (REVIEW_MODE_ANDROID, trimmed, equals the running version);
//   - otherwise the opportunity counter goes up by one; the time rule holds when now is at or
//     after the interstitial time (90 s at start); the frequency rule when the interval is 0
//     or less, or divides the counter; the dependency (trimmed, upper-cased, "AND" when
//     absent) combines them with AND or OR, and blocks every request when it is anything else;
//   - a request that passes shows only once the first-run counter (1 at start) has reached
//     SHOW_FIRST_INT_AT_PLACEMENT, else counts up; a shown ad sets the interstitial time to
//     now + INTERSTITIAL_AD_TIME_INTERVAL when it closes (the clock stands still meanwhile);
//   - a rewarded start with RV_RESET_INT_QUE sets the interstitial time the same way and the
//     counter to 0.
// Integers are whole decimal texts, booleans "true" or "false"; anything else is absent.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "Game/Fenmoor/AdManager.h"
#include "Kit/CrossPromo.h"
#include "Kit/KitFixture.h"
#include "Kit/SdkCoreModules.h"
#include "Platform/Engine/Debug.h"

namespace {

using Switches = std::map<std::string, std::string>;  // absent keys are absent

// A house ad that closes as soon as it is shown.
struct ClosingHouseAd final : kit::ICrossPromoAd {
    explicit ClosingHouseAd(int& counter) : shows(counter) {}
    void Show() override {
        ++shows;
        Shown.Invoke();
        Hidden.Invoke();
    }
    void Destroy() override {}
    int& shows;
};

std::optional<int> WholeNumber(const std::string& text) {
    size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (digits == text.size()) return std::nullopt;
    for (size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return std::stoi(text);
}
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

enum class Decision { Shown, Skipped };

struct PacingModel {
    double interstitialTime = 90;
    int frequency = 0;
    int firstIntCount = 1;

    static std::string Text(const Switches& s, const char* key) {
        auto found = s.find(key);
        return found == s.end() ? "" : found->second;
    }
    static bool Bool(const Switches& s, const char* key) { return Lower(Text(s, key)) == "true"; }
    static int Int(const Switches& s, const char* key, int fallback) {
        return WholeNumber(Text(s, key)).value_or(fallback);
    }
    static bool ReviewMode(const Switches& s, const std::string& version) {
        std::string text = Trim(Text(s, "REVIEW_MODE_ANDROID"));
        return !text.empty() && text == version;
    }

    Decision Interstitial(double now, const Switches& s, const std::string& version) {
        if (ReviewMode(s, version) || !Bool(s, "INTERSTITIALS_ACTIVE")) return Decision::Skipped;
        ++frequency;
        bool timeRule = now >= interstitialTime;
        int every = Int(s, "INTERSTITIAL_AD_FREQUENCY_INTERVAL", 1);
        bool frequencyRule = every <= 0 || frequency % every == 0;
        std::string dependency = Upper(Trim(Text(s, "INTERSTITIAL_AD_INTERVAL_DEPENDENCY")));
        if (dependency.empty()) dependency = "AND";
        bool passes = dependency == "OR"    ? timeRule || frequencyRule
                      : dependency == "AND" ? timeRule && frequencyRule
                                            : false;
        if (!passes) return Decision::Skipped;
        if (firstIntCount < Int(s, "SHOW_FIRST_INT_AT_PLACEMENT", 1)) {
            ++firstIntCount;
            return Decision::Skipped;
        }
        interstitialTime = now + Int(s, "INTERSTITIAL_AD_TIME_INTERVAL", 60);
        return Decision::Shown;
    }
    void RewardedStart(double now, const Switches& s) {
        if (!Bool(s, "RV_RESET_INT_QUE")) return;
        interstitialTime = now + Int(s, "INTERSTITIAL_AD_TIME_INTERVAL", 60);
        frequency = 0;
    }
};

class AdPacingModelTest : public kit::test::KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ff::Debug::SetStandardErrorEnabled(false);  // a decision line per request
        kit::CrossPromoAds::SetSource(
            [this](kit::AdUnit unit) -> std::shared_ptr<kit::ICrossPromoAd> {
                if (unit == kit::AdUnit::Banner) return nullptr;
                return std::make_shared<ClosingHouseAd>(
                    unit == kit::AdUnit::Interstitial ? interstitialShows : rewardedShows);
            });
        // The kit's ads start as in a later session; the mediated ones never fill.
        ff::Settings::SetInt(kit::Velkit::FirstSessionKey, 0);
        ff::sdk::TestSdkConfig config;
        config.mediation.fillRate = 0;
        InstallSdks(config);
        GrantAll();
        manager = Fenmoor::AdManager::Ensure();
        Deliver({});
        for (int i = 0; i < 200 && !kit::Velkit::InitializationComplete(); ++i) Step();
        ASSERT_TRUE(kit::Velkit::InitializationComplete());
    }
    void TearDown() override {
        if (manager) ff::Destroy(manager->gameObject());
        kit::CrossPromoAds::SetSource(nullptr);
        KitTest::TearDown();
        ff::Debug::SetStandardErrorEnabled(true);
    }
    // Quarter seconds add up exactly, so "now" can meet the interstitial time to the digit.
    void Step(int quarters = 1) {
        for (int i = 0; i < quarters; ++i) engine->Step(0.25f);
    }
    void Deliver(Switches switches) {
        // House ads serve both formats, as the only source; the table is never empty.
        switches["QuilloInterstitialInterval"] = "0";
        switches["QuilloRewardedInterval"] = "0";
        remote->Deliver({switches.begin(), switches.end()});
    }

    Fenmoor::AdManager* manager = nullptr;
    int interstitialShows = 0, rewardedShows = 0;
};

// Values each switch is drawn from; "" stands for an empty value, and nullopt for the key absent.
std::vector<std::optional<std::string>> ValuesOf(const std::string& key,
                                                 const std::string& version) {
    using V = std::vector<std::optional<std::string>>;
    if (key == "INTERSTITIALS_ACTIVE" || key == "RV_RESET_INT_QUE")
        return V{std::nullopt, "", "true", "TRUE", "True", "false", "yes", "1"};
    if (key == "REVIEW_MODE_ANDROID")
        return V{std::nullopt, "", version, "  " + version + " ", "0.0.1", version + "x"};
    if (key == "INTERSTITIAL_AD_INTERVAL_DEPENDENCY")
        return V{std::nullopt, "", "AND", "OR", "or", " and ", "Or ", "XOR", "and or", "%%"};
    if (key == "INTERSTITIAL_AD_TIME_INTERVAL")
        return V{std::nullopt, "", "60", "0", "5", "-10", "2.5", "abc", "15", "1e2"};
    // the frequency interval and the first-run placement
    return V{std::nullopt, "", "1", "2", "3", "0", "-2", "x2", " ", "4"};
}

std::string Describe(const Switches& s) {
    std::ostringstream out;
    for (const auto& [key, value] : s) out << key << "=\"" << value << "\" ";
    return out.str();
}

TEST_F(AdPacingModelTest, EveryDecisionMatchesTheRulesWhateverTheSwitchesAndTheClock) {
    const std::string version = Fenmoor::RemoteData::ApplicationVersion();
    ASSERT_FALSE(version.empty());
    const std::vector<std::string> keys = {"INTERSTITIALS_ACTIVE",
                                           "REVIEW_MODE_ANDROID",
                                           "SHOW_FIRST_INT_AT_PLACEMENT",
                                           "RV_RESET_INT_QUE",
                                           "INTERSTITIAL_AD_TIME_INTERVAL",
                                           "INTERSTITIAL_AD_FREQUENCY_INTERVAL",
                                           "INTERSTITIAL_AD_INTERVAL_DEPENDENCY"};
    int shownInAll = 0, skippedInAll = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        if (seed > 1) {
            TearDown();
            SetUp();
        }
        std::mt19937 random(seed);
        auto pick = [&random](size_t n) {
            return std::uniform_int_distribution<size_t>(0, n - 1)(random);
        };
        // Most runs switch interstitials on, so that the other rules get to decide.
        Switches switches{{"INTERSTITIALS_ACTIVE", "true"}};
        Deliver(switches);
        PacingModel model;
        int closed = 0, failed = 0;
        for (int action = 0; action < 120; ++action) {
            SCOPED_TRACE(testing::Message() << "action " << action << ": " << Describe(switches));
            switch (pick(6)) {
                case 0: {  // a switch changes
                    const std::string& key = keys[pick(keys.size())];
                    auto values = ValuesOf(key, version);
                    auto value = values[pick(values.size())];
                    if (value)
                        switches[key] = *value;
                    else
                        switches.erase(key);
                    Deliver(switches);
                    break;
                }
                case 1:  // the game clock moves on: a moment, a while, or a long while
                    Step(std::vector<int>{1, 3, 20, 120, 240, 400}[pick(6)]);
                    break;
                case 2: {
                    model.RewardedStart(ff::Time::TimeSinceStart(), switches);
                    int before = rewardedShows;
                    manager->ShowRewarded("RepairRewarded", {}, {}, {});
                    ASSERT_EQ(rewardedShows, before + 1) << "the house video stands in";
                    Step();  // it closes, and the game goes on
                    break;
                }
                default: {
                    double now = ff::Time::TimeSinceStart();
                    Decision expected = model.Interstitial(now, switches, version);
                    int shows = interstitialShows, closes = closed;
                    manager->ShowInterstitial(
                        "FightEnd", [&closed] { ++closed; }, [&failed] { ++failed; });
                    Decision actual =
                        interstitialShows > shows ? Decision::Shown : Decision::Skipped;
                    ASSERT_EQ(actual, expected)
                        << "at " << now << " s: model time " << model.interstitialTime
                        << ", counter " << model.frequency << ", first-run count "
                        << model.firstIntCount;
                    ASSERT_EQ(closed, closes + (actual == Decision::Skipped ? 1 : 0))
                        << "a skipped request carries on at once";
                    Step();
                    ASSERT_EQ(closed, closes + 1) << "a shown one once its ad closed";
                    ASSERT_EQ(failed, 0);
                    (actual == Decision::Shown ? shownInAll : skippedInAll) += 1;
                }
            }
        }
    }
    // The sequences reach both outcomes often, so the comparison says something.
    EXPECT_GT(shownInAll, 100);
    EXPECT_GT(skippedInAll, 100);
}

}  // namespace
