#pragma once
// Reads the analytics records of one or more installations (each a data folder holding
// analytics.jsonl and its rotated files) and writes a short Markdown page with counts per
// event, ad revenue over time and a funnel of the levels reached, with both plots as SVG.
//
//   ff::report::Report report;
//   std::string error;
//   if (!ff::report::ReadInstallation(dir, report, error)) ...
//   ff::report::WriteReport(report, outDir, error);

#include <map>
#include <string>
#include <vector>

namespace ff::report {

struct LevelCounts {
    int installationsReached = 0;  // installations that started this level at least once
    int starts = 0;
    int completes = 0;
    int fails = 0;
};

struct RevenuePoint {
    double seconds = 0;     // since the Unix epoch, UTC
    double value = 0;       // US dollars of this impression
    double cumulative = 0;  // US dollars up to and including this impression
};

struct Report {
    int installations = 0;
    std::vector<std::string> files;         // read, oldest first per installation
    std::vector<std::string> skippedLines;  // "<file>:<line>: <why>"
    std::map<std::string, int> eventCounts;
    double totalRevenue = 0;                     // US dollars
    std::vector<RevenuePoint> revenue;           // in time order
    std::map<std::string, double> revenueByDay;  // "YYYY-MM-DD" (UTC) to dollars
    std::map<int, LevelCounts> levels;           // by level id, counted from 0
};

// Adds one installation's records. False (and `error`) when the folder has no analytics.jsonl.
bool ReadInstallation(const std::string& dataDir, Report& report, std::string& error);

[[nodiscard]] std::string RenderMarkdown(const Report& report);
[[nodiscard]] std::string RevenueSvg(const Report& report);
[[nodiscard]] std::string FunnelSvg(const Report& report);

// analytics_report.md, revenue.svg and funnel.svg in `outDir` (made when missing).
bool WriteReport(const Report& report, const std::string& outDir, std::string& error);

// "2026-01-31T12:00:00.250Z" to seconds since the epoch; false for any other form.
bool ParseUtcTime(const std::string& text, double& seconds);

}  // namespace ff::report
