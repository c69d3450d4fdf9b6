/*
 * Turns the JSON-lines analytics files of one or more data folders into counts, and the counts
 * into a Markdown page and two SVG plots. ReadInstallation is called once per folder and adds to
 * the same Report: each line is parsed, filtered to event records and counted by name, revenue or
 * level. What must stay separate per folder, its highest started level, is gathered in an
 * Installation and folded in after its files are read. The render functions take the Report as
 * const and can run in any order afterwards; WriteReport runs all three and saves the results.
 */
#include "App/Report/AnalyticsReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "Platform/Data/Json.h"

// Sections: 1. reading the records  2. text helpers  3. the page  4. the plots  5. writing

namespace ff::report {
namespace {

namespace fs = std::filesystem;
using data::Value;

constexpr const char* kFileName = "analytics.jsonl";

// ---------------------------------------------------------------------------------------------
// 1. Reading the records

// The rotated files first, oldest (highest number) first, then the current one.
std::vector<std::string> InstallationFiles(const std::string& dataDir) {
    const std::string current = (fs::path(dataDir) / kFileName).string();
    std::vector<std::string> rotated;
    // Counts up from .1 and stops at the first number that is missing, so it relies on rotation
    // leaving no gaps.
    for (int i = 1; fs::exists(current + "." + std::to_string(i)); ++i)
        rotated.push_back(current + "." + std::to_string(i));
    std::reverse(rotated.begin(), rotated.end());
    if (fs::exists(current)) rotated.push_back(current);
    return rotated;
}

// Null covers both a value that is no object and a key that is absent, so callers need one check.
// The pointer leads into `object` and must not outlive it.
const Value* Member(const Value& object, std::string_view key) {
    return object.IsObject() ? object.Find(key) : nullptr;
}

// A value of another type is treated like a missing one: a number where text belongs gives an
// empty result.
std::optional<std::string> StringMember(const Value& object, std::string_view key) {
    const Value* value = Member(object, key);
    if (!value || !value->IsString()) return std::nullopt;
    return value->AsString();
}

// What one installation's records add up to before they join the report.
struct Installation {
    // -1 means no level was started and makes the loop in ReadInstallation run zero times;
    // starting from 0 would credit level 0 to everyone.
    int highestLevelStarted = -1;
};

// Every accepted amount joins the total and one day's sum. Only amounts with a readable time
// become plot points, so the plot can end below the total.
void AddRevenue(Report& report, const Value& record, const Value& params) {
    const Value* value = Member(params, "value");
    // Only real amounts count: a missing, negative or non-number value says nothing.
    if (!value || !value->IsNumber() || value->AsNumber() < 0) return;
    const double dollars = value->AsNumber();
    report.totalRevenue += dollars;
    double seconds = 0;
    auto time = StringMember(record, "time");
    if (time && ParseUtcTime(*time, seconds)) {
        // `cumulative` stays 0 here because later files or folders may bring earlier times;
        // FinishRevenue fills it in after sorting.
        report.revenue.push_back({seconds, dollars});
        // The first ten characters are the date: 2026-01-31T12:00:00.250Z is booked under
        // 2026-01-31.
        report.revenueByDay[time->substr(0, 10)] += dollars;
    } else {
        // '(' sorts before the digits, so this row comes first in the day table.
        report.revenueByDay["(no time)"] += dollars;
    }
}

// Expects one of the three names AddRecord lets through, which is why the last branch can take
// anything left over as a fail.
void AddLevelEvent(Report& report, Installation& installation, const std::string& name,
                   const Value& params) {
    const Value* id = Member(params, "level_id");
    std::optional<int64_t> level = id && id->IsNumber() ? id->AsWholeNumber() : std::nullopt;
    // The upper bound keeps the cast to int exact and limits the loop in ReadInstallation, which
    // makes a map entry for every level up to the highest one started. One stray huge id would
    // otherwise fill the map.
    if (!level || *level < 0 || *level > 1'000'000) return;
    LevelCounts& counts = report.levels[static_cast<int>(*level)];
    if (name == "level_start") {
        ++counts.starts;
        // Only starts raise this mark; a complete or fail without a start does not make a level
        // reached.
        installation.highestLevelStarted =
            std::max(installation.highestLevelStarted, static_cast<int>(*level));
    } else if (name == "level_complete") {
        ++counts.completes;
    } else {
        ++counts.fails;
    }
}

void AddRecord(Report& report, Installation& installation, const Value& record) {
    // An absent or non-text type gives an empty optional, which also differs from "event", so
    // those records are left out too.
    if (StringMember(record, "type") != "event") return;  // consent, user properties, ids
    auto name = StringMember(record, "name");
    if (!name) return;
    // Counted before the parameters are looked at: a level_start with an unusable level_id adds to
    // the event table but not to the level table.
    ++report.eventCounts[*name];
    // Stands in for absent parameters so that the handlers can take a reference; lookups in it
    // find nothing and they return without adding.
    static const Value kNoParams;
    const Value* params = Member(record, "params");
    if (!params) params = &kNoParams;
    if (*name == "ad_impression") AddRevenue(report, record, *params);
    if (*name == "level_start" || *name == "level_complete" || *name == "level_fail")
        AddLevelEvent(report, installation, *name, *params);
}

// Bad input does not stop the reading: a file that cannot be opened, a line that does not parse
// and a line that is no object each leave one entry in skippedLines, and the rest goes on.
void ReadFile(const std::string& path, Report& report, Installation& installation) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.skippedLines.push_back(path + ": cannot be read");
        return;
    }
    report.files.push_back(path);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        // Raised before blank lines are dropped, so reported numbers match the lines of the file.
        ++lineNumber;
        if (line.empty()) continue;
        data::Error error;
        auto document = data::Parse(line, path + ":" + std::to_string(lineNumber), error);
        if (!document) {
            report.skippedLines.push_back(error.ToString());
            continue;
        }
        if (!document->root.IsObject()) {
            report.skippedLines.push_back(path + ":" + std::to_string(lineNumber) +
                                          ": not a JSON object");
            continue;
        }
        AddRecord(report, installation, document->root);
    }
}

// Runs again after each installation, because a new folder's points may fall between those already
// there. Summing from zero replaces the earlier totals: 0.02 at 10 s and 0.01 at 5 s become 0.01,
// then 0.03.
void FinishRevenue(Report& report) {
    // Stable, so impressions with equal times keep the order in which they were read.
    std::stable_sort(
        report.revenue.begin(), report.revenue.end(),
        [](const RevenuePoint& a, const RevenuePoint& b) { return a.seconds < b.seconds; });
    double sum = 0;
    for (RevenuePoint& point : report.revenue) point.cumulative = sum += point.value;
}

// ---------------------------------------------------------------------------------------------
// 2. Text helpers

// Names come from the records, so nothing in them may start markup.
std::string EscapeMarkdown(const std::string& text) {
    // One pass over the source text, so an ampersand that belongs to an added entity is not
    // escaped again. level_start comes out as level\_start.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            // A line break would end the table row or list item the text stands in.
            case '\n':
            case '\r':
                out += ' ';
                break;
            case '|':
            case '\\':
            case '`':
            case '*':
            case '_':
            case '[':
            case ']':
            case '#':
                out += '\\';
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Cuts to the minute, so 12:00:59 shows as 12:00. gmtime_r keeps the machine's time zone out of
// it.
std::string UtcText(double seconds) {
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc);
    return text;
}

}  // namespace

// Takes only times ending in Z, so an offset such as +01:00 is refused. `seconds` is left
// untouched when the result is false.
bool ParseUtcTime(const std::string& text, double& seconds) {
    int year, month, day, hour, minute, second, millis = 0;
    char end = 0;
    int consumed = 0;
    // %n stores how many characters were read and does not add to the result, hence six for six
    // fields. For 2026-01-31T12:00:00.250Z it stores 19 and leaves ".250Z" as the rest.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6)
        return false;
    std::string rest = text.substr(static_cast<size_t>(consumed));
    // Five characters fit a dot, three digits and the Z: ".250Z" gives 250, which adds 0.25 below.
    // Without a fraction `millis` stays 0.
    if (rest.size() == 5 && rest[0] == '.') {
        if (std::sscanf(rest.c_str(), ".%3d%c", &millis, &end) != 2 || end != 'Z') return false;
    } else if (rest != "Z") {
        return false;
    }
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    seconds = static_cast<double>(timegm(&utc)) + millis / 1000.0;
    return true;
}

// Can be called again with another folder and the same report. When it returns false the report
// has not been changed.
bool ReadInstallation(const std::string& dataDir, Report& report, std::string& error) {
    std::vector<std::string> files = InstallationFiles(dataDir);
    if (files.empty()) {
        error = dataDir + ": no " + kFileName + " here; give the data folder of a run";
        return false;
    }
    Installation installation;
    for (const std::string& file : files) ReadFile(file, report, installation);
    ++report.installations;
    // Reaching a level counts as reaching all below it: with starts on 0, 1 and 4, levels 0 to 4
    // each gain one, and 2 and 3 get rows even without starts. The funnel therefore never widens
    // towards higher levels.
    for (int level = 0; level <= installation.highestLevelStarted; ++level)
        ++report.levels[level].installationsReached;
    FinishRevenue(report);
    return true;
}

// ---------------------------------------------------------------------------------------------
// 3. The page

std::string RenderMarkdown(const Report& report) {
    std::ostringstream out;
    out << "# Analytics report\n\n";
    out << report.installations
        << (report.installations == 1 ? " installation, " : " installations, ")
        << report.files.size() << " files read";
    if (!report.skippedLines.empty()) out << ", " << report.skippedLines.size() << " lines skipped";
    out << ".\n\n";

    out << "## Events\n\n| Event | Count |\n|---|---:|\n";
    std::vector<std::pair<std::string, int>> events(report.eventCounts.begin(),
                                                    report.eventCounts.end());
    // The map hands the events over in name order, and the stable sort keeps that order among
    // equal counts: a 2, b 5, c 2 prints as b, a, c.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, count] : events)
        out << "| " << EscapeMarkdown(name) << " | " << count << " |\n";
    if (events.empty()) out << "| (none) | 0 |\n";

    // The plot links here and in the levels section are relative, so they must match the file
    // names WriteReport uses.
    out << "\n## Ad revenue\n\nTotal: $" << Fixed(report.totalRevenue, 4) << " from "
        << report.revenue.size()
        << " timed paid impressions.\n\n![Ad revenue over time](revenue.svg)\n\n";
    if (!report.revenueByDay.empty()) {
        out << "| Day (UTC) | Revenue (USD) |\n|---|---:|\n";
        for (const auto& [day, dollars] : report.revenueByDay)
            out << "| " << EscapeMarkdown(day) << " | " << Fixed(dollars, 4) << " |\n";
        out << "\n";
    }

    out << "## Levels reached\n\n![Levels reached](funnel.svg)\n\n"
        << "Levels are counted as the records count them, `level_id` from 0; the game's screen "
           "shows the same level as `level_id` + 1. Starts, completes and fails count plays.\n\n"
        << "| level_id | Level on screen | Installations reached | Starts | Completes | Fails "
           "|\n|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& [level, counts] : report.levels)
        out << "| " << level << " | " << level + 1 << " | " << counts.installationsReached << " | "
            << counts.starts << " | " << counts.completes << " | " << counts.fails << " |\n";
    if (report.levels.empty()) out << "| - | - | 0 | 0 | 0 | 0 |\n";

    if (!report.skippedLines.empty()) {
        out << "\n## Skipped lines\n\n";
        constexpr size_t kShown = 20;
        for (size_t i = 0; i < std::min(kShown, report.skippedLines.size()); ++i)
            out << "- " << EscapeMarkdown(report.skippedLines[i]) << "\n";
        if (report.skippedLines.size() > kShown)
            out << "- and " << report.skippedLines.size() - kShown << " more\n";
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// 4. The plots

namespace {
// Shared frame of the plots. The margins leave the revenue curve an area 550 wide and 250 high,
// with its top left corner at (70, 30).
constexpr double kWidth = 640, kHeight = 320, kLeft = 70, kRight = 20, kTop = 30, kBottom = 40;

// Leaves the svg element open; the caller must close it on each of its return paths.
std::string SvgStart(double width, double height, const std::string& title) {
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << width / 2 << "\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">"
        << EscapeXml(title) << "</text>\n";
    return out.str();
}
}  // namespace

// Relies on points that are sorted and have their running totals, as ReadInstallation leaves them:
// the first and last give the time range, the last total gives the scale.
std::string RevenueSvg(const Report& report) {
    std::ostringstream out;
    out << SvgStart(kWidth, kHeight, "Cumulative ad revenue (USD)");
    const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
    out << "<line x1=\"" << kLeft << "\" y1=\"" << kTop + plotHeight << "\" x2=\""
        << kLeft + plotWidth << "\" y2=\"" << kTop + plotHeight << "\" stroke=\"black\"/>\n"
        << "<line x1=\"" << kLeft << "\" y1=\"" << kTop << "\" x2=\"" << kLeft << "\" y2=\""
        << kTop + plotHeight << "\" stroke=\"black\"/>\n";
    if (report.revenue.empty()) {
        out << "<text x=\"" << kLeft + plotWidth / 2 << "\" y=\"" << kTop + plotHeight / 2
            << "\" text-anchor=\"middle\">no paid impressions</text>\n</svg>\n";
        return out.str();
    }
    const double first = report.revenue.front().seconds, last = report.revenue.back().seconds;
    // One impression, or several at the same moment, would make the span 0 and divide by it; 1.0
    // puts them all at the left edge.
    const double span = last > first ? last - first : 1.0;
    // Impressions worth 0 are accepted, so the total can be 0; 1.0 then keeps the line on the
    // base.
    const double top =
        report.revenue.back().cumulative > 0 ? report.revenue.back().cumulative : 1.0;
    auto x = [&](double seconds) { return kLeft + (seconds - first) / span * plotWidth; };
    // SVG y grows downwards, so amounts are subtracted from the base: 0 lands at 280 and the
    // highest total at 30.
    auto y = [&](double dollars) { return kTop + plotHeight - dollars / top * plotHeight; };
    // A step line: the total stays flat until the next impression.
    out << "<polyline fill=\"none\" stroke=\"#2a6fdb\" stroke-width=\"2\" points=\""
        << Fixed(x(first), 1) << "," << Fixed(y(0), 1);
    double previous = 0;
    // Two points per impression, across at the old total and then up to the new one. With 0.01 and
    // then 0.03 the line goes from 70,280 up to 70,217.5, across to 620,217.5 and up to 620,30.
    for (const RevenuePoint& point : report.revenue) {
        out << " " << Fixed(x(point.seconds), 1) << "," << Fixed(y(previous), 1) << " "
            << Fixed(x(point.seconds), 1) << "," << Fixed(y(point.cumulative), 1);
        previous = point.cumulative;
    }
    out << "\"/>\n";
    out << "<text x=\"" << kLeft - 6 << "\" y=\"" << kTop + 4 << "\" text-anchor=\"end\">$"
        << Fixed(top, 4) << "</text>\n"
        << "<text x=\"" << kLeft - 6 << "\" y=\"" << kTop + plotHeight
        << "\" text-anchor=\"end\">$0</text>\n"
        << "<text x=\"" << kLeft << "\" y=\"" << kHeight - 12 << "\">" << UtcText(first)
        << " UTC</text>\n"
        << "<text x=\"" << kLeft + plotWidth << "\" y=\"" << kHeight - 12
        << "\" text-anchor=\"end\">" << UtcText(last) << " UTC</text>\n</svg>\n";
    return out.str();
}

std::string FunnelSvg(const Report& report) {
    constexpr double kRow = 18, kBarLeft = 80;
    // One row per level: five levels give 30 + 20 + 90 = 140. At least one row is kept for the
    // message below.
    const double height = kTop + kBottom / 2 + kRow * std::max<size_t>(report.levels.size(), 1);
    std::ostringstream out;
    out << SvgStart(kWidth, height,
                    "Installations that reached each level, as the screen counts it");
    // The test for zero installations also protects the division in the loop.
    if (report.levels.empty() || report.installations == 0) {
        out << "<text x=\"" << kWidth / 2 << "\" y=\"" << kTop + kRow / 2
            << "\" text-anchor=\"middle\">no level events</text>\n</svg>\n";
        return out.str();
    }
    // The 90 keeps room beside a full bar for its text, leaving 470 for bars. A share of 3 in 4 is
    // 352.5 wide and its text starts at 438.5.
    const double barSpace = kWidth - kBarLeft - 90;
    double row = kTop;
    for (const auto& [level, counts] : report.levels) {
        const double share =
            static_cast<double>(counts.installationsReached) / report.installations;
        out << "<text x=\"" << kBarLeft - 6 << "\" y=\"" << row + 13
            << "\" text-anchor=\"end\">level " << level + 1 << "</text>\n"
            << "<rect x=\"" << kBarLeft << "\" y=\"" << row + 2 << "\" width=\""
            << Fixed(share * barSpace, 1) << "\" height=\"" << kRow - 4 << "\" fill=\"#3c9d5d\"/>\n"
            << "<text x=\"" << Fixed(kBarLeft + share * barSpace + 6, 1) << "\" y=\"" << row + 13
            << "\">" << counts.installationsReached << " (" << Fixed(share * 100, 0)
            << "%)</text>\n";
        row += kRow;
    }
    out << "</svg>\n";
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// 5. Writing

namespace {
// After a failed open the stream ignores the write, and close reports a failed last flush, so the
// one check after close covers opening, writing and flushing.
bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}
}  // namespace

bool WriteReport(const Report& report, const std::string& outDir, std::string& error) {
    std::error_code code;
    fs::create_directories(outDir, code);
    if (code) {
        error = outDir + ": cannot be made (" + code.message() + ")";
        return false;
    }
    const fs::path dir(outDir);
    // Stops at the first failure, so `error` belongs to that file, and files already written stay.
    // The page comes last, after the plots it links to.
    return WriteText(dir / "revenue.svg", RevenueSvg(report), error) &&
           WriteText(dir / "funnel.svg", FunnelSvg(report), error) &&
           WriteText(dir / "analytics_report.md", RenderMarkdown(report), error);
}

}  // namespace ff::report
