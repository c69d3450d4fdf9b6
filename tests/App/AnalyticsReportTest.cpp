/*
 * Checks how analytics records become a report: JSON lines from several installations are read
 * into one Report, which is then written as a Markdown page with SVG plots. The fixture lays out
 * two small installations in a temporary folder, and ReadInstallation adds each to the same
 * Report, so the expected numbers are sums over both. They follow directly from the records in
 * SetUp, and changing one there changes counts, revenue, funnel and page rows together. Separate
 * cases cover a folder without records and the parsing of time stamps.
 */
#include "App/Report/AnalyticsReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ff::report {
namespace {

namespace fs = std::filesystem;

// The pieces are joined as raw text without escaping, so params must itself be JSON. The newline
// ends the record, as the reader takes one per line.
std::string Event(const std::string& time, const std::string& name, const std::string& params) {
    return R"({"time":")" + time + R"(","type":"event","name":")" + name + R"(","params":)" +
           params + "}\n";
}
// One paid impression makes two events with the same amount, and the report may count the money
// only once: "0.25" adds 0.25, not 0.5. The value is raw JSON, so quotes inside it make a string
// instead of a number.
std::string Impression(const std::string& time, const std::string& value) {
    return Event(time, "ad_impression", R"({"currency":"USD","value":)" + value + "}") +
           Event(time, "custom_ad_impression", R"({"currency":"USD","value":)" + value + "}");
}
// level is the zero-based level_id of the records, one less than the number on screen.
std::string Level(const std::string& time, const std::string& name, int level) {
    return Event(time, name, R"({"level_id":)" + std::to_string(level) + "}");
}

class AnalyticsReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("figforge-report-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The first player: an older rotated file, then the current one with faults in it.
        Write("a/analytics.jsonl.1",
              R"({"time":"2026-03-01T10:00:00.000Z","type":"consent","granted":true})"
              "\n" +
                  Level("2026-03-01T10:00:01.000Z", "level_start", 0) +
                  Impression("2026-03-01T10:05:00.000Z", "0.25") +
                  Level("2026-03-01T10:06:00.000Z", "level_complete", 0));
        // Two lines cannot be used as records at all, the broken one and the array. The
        // impressions of -3 and "0.5" are well-formed events, so they are counted as events but
        // bring no revenue; only 0.75 does.
        Write("a/analytics.jsonl",
              Level("2026-03-02T09:00:00.000Z", "level_start", 1) + "{\"time\": broken\n" +
                  "[1, 2]\n" + Impression("2026-03-02T09:01:00.000Z", "-3") +  // refused
                  Impression("2026-03-02T09:02:00.000Z", "\"0.5\"") +          // not a number
                  Impression("2026-03-02T09:03:00.000Z", "0.75") +
                  Level("2026-03-02T09:04:00.000Z", "level_fail", 1) +
                  Level("2026-03-02T09:05:00.000Z", "level_start", 1) +
                  Event("2026-03-02T09:06:00.000Z", "a|b<script>", "{}"));
        // The second player never got past the first level.
        Write("b/analytics.jsonl", Level("2026-03-01T12:00:00.000Z", "level_start", 0) +
                                       Impression("2026-03-01T12:00:30.000Z", "0.125"));
    }
    void TearDown() override { fs::remove_all(root); }

    // Binary mode keeps the line ends exactly as given.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
    // Installation a is read first, which the check on the first file name relies on. EXPECT is
    // used because ASSERT returns without a value and cannot stand in a function that returns a
    // Report.
    Report ReadBoth() {
        Report report;
        std::string error;
        EXPECT_TRUE(ReadInstallation((root / "a").string(), report, error)) << error;
        EXPECT_TRUE(ReadInstallation((root / "b").string(), report, error)) << error;
        return report;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path root;
};

TEST_F(AnalyticsReportTest, CountsRevenueAndFunnelOverRotatedFilesAndInstallations) {
    Report report = ReadBoth();
    EXPECT_EQ(report.installations, 2);
    ASSERT_EQ(report.files.size(), 3u);
    EXPECT_NE(report.files[0].find("analytics.jsonl.1"), std::string::npos);  // oldest first
    EXPECT_EQ(report.skippedLines.size(), 2u);  // the broken line and the array

    // One start in a's rotated file, two in its current file and one from b.
    EXPECT_EQ(report.eventCounts["level_start"], 4);
    // The amounts 0.25, -3, "0.5", 0.75 and 0.125: refused amounts still count as events.
    EXPECT_EQ(report.eventCounts["ad_impression"], 5);
    EXPECT_EQ(report.eventCounts["custom_ad_impression"], 5);
    // The consent record has another type than "event". count() is used because [] on a map would
    // insert the missing key.
    EXPECT_EQ(report.eventCounts.count("consent"), 0u);

    // Only the real amounts, each impression once, summed in time order across players.
    EXPECT_DOUBLE_EQ(report.totalRevenue, 1.125);
    // One point per accepted amount: 0.25, then 0.25 + 0.125 = 0.375, then 0.375 + 0.75 = 1.125.
    // The size is asserted first so that the indexing below stays in range.
    ASSERT_EQ(report.revenue.size(), 3u);
    EXPECT_DOUBLE_EQ(report.revenue[0].cumulative, 0.25);
    EXPECT_DOUBLE_EQ(report.revenue[1].cumulative, 0.375);  // the second player, same day
    EXPECT_DOUBLE_EQ(report.revenue[2].cumulative, 1.125);
    EXPECT_DOUBLE_EQ(report.revenueByDay["2026-03-01"], 0.375);
    EXPECT_DOUBLE_EQ(report.revenueByDay["2026-03-02"], 0.75);

    ASSERT_EQ(report.levels.size(), 2u);
    EXPECT_EQ(report.levels[0].installationsReached, 2);
    EXPECT_EQ(report.levels[0].starts, 2);
    EXPECT_EQ(report.levels[0].completes, 1);
    // Reached counts players while starts counts attempts: player a started level_id 1 twice,
    // giving 1 and 2.
    EXPECT_EQ(report.levels[1].installationsReached, 1);
    EXPECT_EQ(report.levels[1].starts, 2);
    EXPECT_EQ(report.levels[1].fails, 1);
}

TEST_F(AnalyticsReportTest, ThePageAndPlotsAreWrittenAndNamesFromTheRecordsCannotStartMarkup) {
    Report report = ReadBoth();
    std::string error;
    const fs::path out = root / "report";
    ASSERT_TRUE(WriteReport(report, out.string(), error)) << error;
    const std::string page = Read(out / "analytics_report.md");
    // The underscore arrives escaped, since Markdown can read it as emphasis.
    EXPECT_NE(page.find("| level\\_start | 4 |"), std::string::npos) << page;
    EXPECT_NE(page.find("Total: $1.1250"), std::string::npos);
    // Each row names both counts: the records' level_id 1 is the screen's level 2.
    EXPECT_NE(page.find("| level_id | Level on screen |"), std::string::npos) << page;
    // After the two level numbers come 1 installation reached, 2 starts, 0 completes and 1 fail.
    EXPECT_NE(page.find("| 1 | 2 | 1 | 2 | 0 | 1 |"), std::string::npos) << page;
    EXPECT_NE(page.find("![Ad revenue over time](revenue.svg)"), std::string::npos);
    // A bare pipe would end the table cell and a bare angle bracket could open a tag, so both must
    // arrive escaped.
    EXPECT_NE(page.find("a\\|b&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);

    const std::string revenue = Read(out / "revenue.svg");
    // rfind with position 0 can match only at the very start, so this checks the prefix.
    EXPECT_EQ(revenue.rfind("<svg ", 0), 0u);
    EXPECT_NE(revenue.find("<polyline"), std::string::npos);
    EXPECT_NE(revenue.find("$1.1250"), std::string::npos);
    const std::string funnel = Read(out / "funnel.svg");
    // Shares are of the installations: both reached the first level, and one of the two reached
    // the next.
    EXPECT_NE(funnel.find("2 (100%)"), std::string::npos);
    EXPECT_NE(funnel.find("1 (50%)"), std::string::npos);
    EXPECT_NE(funnel.find(">level 2</text>"), std::string::npos) << funnel;  // as on screen
}

TEST_F(AnalyticsReportTest, AFolderWithoutRecordsIsAnErrorNamingIt) {
    Report report;
    std::string error;
    EXPECT_FALSE(ReadInstallation((root / "nowhere").string(), report, error));
    EXPECT_NE(error.find("nowhere: no analytics.jsonl"), std::string::npos) << error;
    // A failed read must leave the report uncounted.
    EXPECT_EQ(report.installations, 0);
    // An empty report still makes a page and two plots that say so.
    EXPECT_NE(RevenueSvg(report).find("no paid impressions"), std::string::npos);
    EXPECT_NE(FunnelSvg(report).find("no level events"), std::string::npos);
}

TEST(ParseUtcTimeTest, TakesTheRecordsFormOnly) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    };
    // The fraction is optional, but the T, a valid month and the final Z are required. 2026-03-01
    // is day 20513 since 1970, so 10:00:01 gives 20513 * 86400 + 36001 = 1772359201.
    const Case cases[] = {
        {"1970-01-01T00:00:00.000Z", true, 0},
        {"2026-03-01T10:00:01.250Z", true, 1772359201.25},
        {"2026-03-01T10:00:01Z", true, 1772359201},
        {"2026-03-01 10:00:01Z", false, 0},
        {"2026-13-01T10:00:01.000Z", false, 0},
        {"2026-03-01T10:00:01.000+01:00", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the 1970 case, which expects 0, cannot pass with the variable left
        // untouched.
        double seconds = -1;
        EXPECT_EQ(ParseUtcTime(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
    }
}

}  // namespace
}  // namespace ff::report
