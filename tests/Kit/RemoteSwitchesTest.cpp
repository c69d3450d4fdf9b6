#include "Kit/RemoteSwitches.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "Kit/KitFixture.h"

namespace kit::test {
namespace {

namespace sw = switches;

// Each rule's texts: absent, unparsable, negative, padded, any case, as the switch reads them.
TEST(RemoteSwitchParse, BoolsFollowTheirSpelling) {
    struct Case {
        const RemoteSwitch<bool>& s;
        std::string_view text;
        bool expected;
    } cases[] = {
        // The glue's switches: any case, padding ignored, anything else is the default.
        {sw::INTERSTITIALS_ACTIVE, "", false},
        {sw::INTERSTITIALS_ACTIVE, "true", true},
        {sw::INTERSTITIALS_ACTIVE, " TrUe\t", true},
        {sw::INTERSTITIALS_ACTIVE, "yes", false},
        {sw::INTERSTITIALS_ACTIVE, "1", false},
        {sw::RV_RESET_INT_QUE, "FALSE ", false},
        // Exactly "TRUE": the facade's tester screen and impression switch.
        {sw::TESTER_GUI_ON, "TRUE", true},
        {sw::TESTER_GUI_ON, "true", false},
        {sw::TESTER_GUI_ON, " TRUE", false},
        {sw::VELKIT_DISABLE_SENDING_IMPRESSION_DATA_IS, "True", false},
        // On by default; only "false" in any letter case, unpadded, turns it off.
        {sw::VELKIT_SHOW_IDFA_POPUP, "", true},
        {sw::VELKIT_SHOW_IDFA_POPUP, "fAlSe", false},
        {sw::VELKIT_SHOW_IDFA_POPUP, "false ", true},
        {sw::VELKIT_SHOW_IDFA_POPUP, "no", true},
        {sw::SOCIAL_TRACKING_IMPRESSION, "true", true},
        {sw::SOCIAL_TRACKING_IMPRESSION, " true", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSwitch(c.s, c.text, !c.expected), c.expected)
            << c.s.key << " \"" << c.text << "\"";
}

TEST(RemoteSwitchParse, IntegersFollowTheirSpellingAndKeepRule) {
    struct Case {
        const RemoteSwitch<int>& s;
        std::string_view text;
        int current;
        int expected;
    } cases[] = {
        // The glue's integers: padding ignored, every miss is the default.
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, "", 7, 60},
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, " 30 ", 7, 30},
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, "30s", 7, 60},
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, "2.5", 7, 60},
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, "+30", 7, 60},
        {sw::INTERSTITIAL_AD_TIME_INTERVAL, "   ", 7, 60},
        {sw::INTERSTITIAL_AD_FREQUENCY_INTERVAL, "-2", 7, -2},
        {sw::SHOW_FIRST_INT_AT_PLACEMENT, "99999999999", 7, 1},
        // House-ad intervals: exact, empty keeps the last, anything unreadable is off (-1).
        {sw::QuilloInterstitialInterval, "", 3, 3},
        {sw::QuilloInterstitialInterval, "2", 3, 2},
        {sw::QuilloInterstitialInterval, "0", 3, 0},
        {sw::QuilloInterstitialInterval, "-5", 3, -5},
        {sw::QuilloInterstitialInterval, " 2", 3, -1},
        {sw::QuilloRewardedInterval, "two", 3, -1},
        // The banner interval: exact, every miss is 0.
        {sw::QuilloBannerInterval, "", 4, 0},
        {sw::QuilloBannerInterval, "2", 4, 2},
        {sw::QuilloBannerInterval, "2 ", 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSwitch(c.s, c.text, c.current), c.expected)
            << c.s.key << " \"" << c.text << "\"";
}

TEST(RemoteSwitchParse, BannerRefreshTimeIsPositiveAndKeepsThePeriodOnGarbage) {
    struct Case {
        std::string_view text;
        float current;
        float expected;
    } cases[] = {
        {"", 15, 20},    {"15.5", 20, 15.5f}, {"0", 15, 20},   {"-3", 15, 20},
        {"abc", 15, 15}, {" 15", 12, 12},     {"1e1", 15, 10},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParseSwitch(sw::BannerRefreshTime, c.text, c.current), c.expected)
            << "\"" << c.text << "\"";
}

TEST(RemoteSwitchParse, TextsAreTrimmedAndUpperCasedWhereTheySaySo) {
    struct Case {
        const RemoteSwitch<std::string_view>& s;
        std::string_view text;
        std::string expected;
    } cases[] = {
        {sw::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, "", "AND"},
        {sw::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, " or ", "OR"},
        // Not empty, so no default: blank text is neither AND nor OR and blocks every ad.
        {sw::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, "  ", ""},
        {sw::REVIEW_MODE_ANDROID, " 1.2.0-Beta ", "1.2.0-Beta"},
        {sw::REVIEW_MODE_ANDROID, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSwitch(c.s, c.text, "current"), c.expected) << c.s.key;
}

// Remote-only switches never see the local configuration; the others fall back to it.
TEST_F(KitTest, SwitchesReadThroughTheFacadesLookUp) {
    Velkit::StartVelkit();
    // Nothing loaded: the property list's -1 serves; a remote-only switch has its default.
    EXPECT_EQ(ReadSwitch(sw::QuilloInterstitialInterval, 5), -1);
    EXPECT_FLOAT_EQ(ReadSwitch(sw::BannerRefreshTime, 12), 20);
    remote->Deliver({{"QuilloInterstitialInterval", "2"},
                     {"BannerRefreshTime", "9"},
                     {"INTERSTITIALS_ACTIVE", "TRUE"}});
    EXPECT_EQ(ReadSwitch(sw::QuilloInterstitialInterval, 5), 2);
    EXPECT_FLOAT_EQ(ReadSwitch(sw::BannerRefreshTime), 9);
    EXPECT_TRUE(ReadSwitch(sw::INTERSTITIALS_ACTIVE));
    EXPECT_EQ(SwitchText("appId", SwitchSource::Remote), "");
    EXPECT_EQ(SwitchText("appId", SwitchSource::RemoteThenLocal), "com.fenmoor.figureforge");
}

// The integration guide's switch table: `key` | default | how it is read | effect.
std::vector<SwitchRow> GuideRows() {
    std::ifstream file(std::string(FF_TEST_CONTENT_DIR) + "/../docs/INTEGRATION.md");
    std::vector<SwitchRow> rows;
    std::string line;
    bool inTable = false;
    auto cell = [](std::string text) {
        auto first = text.find_first_not_of(' ');
        auto last = text.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    while (std::getline(file, line)) {
        if (line.starts_with("| Key | Default | Read as |")) inTable = true;
        if (!inTable) continue;
        if (!line.starts_with("| `")) {
            if (!rows.empty()) break;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream stream(line.substr(1));
        for (std::string part; std::getline(stream, part, '|');) cells.push_back(cell(part));
        if (cells.size() < 3) continue;
        std::string key = cells[0].substr(1, cells[0].size() - 2);  // drop the backticks
        rows.push_back({key, cells[1], cells[2]});
    }
    return rows;
}

TEST(RemoteSwitchTable, TheIntegrationGuideListsEverySwitchRowForRow) {
    auto guide = GuideRows();
    auto table = RemoteSwitchRows();
    ASSERT_EQ(guide.size(), table.size()) << "docs/INTEGRATION.md, section 3";
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(guide[i].key, table[i].key) << "row " << i + 1;
        EXPECT_EQ(guide[i].fallback, table[i].fallback) << table[i].key;
        EXPECT_EQ(guide[i].reading, table[i].reading) << table[i].key;
    }
}

}  // namespace
}  // namespace kit::test
