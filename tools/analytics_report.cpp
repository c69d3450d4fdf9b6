// analytics_report: a short Markdown page with plots from the analytics records of runs.
//
//   analytics_report [--out DIR] DATA_DIR...
//
// Each DATA_DIR is one installation's data folder (analytics.jsonl and its rotated files).
// The page (analytics_report.md), revenue.svg and funnel.svg go to --out, by default the
// first DATA_DIR.

#include <cstdio>
#include <string>
#include <vector>

#include "App/Report/AnalyticsReport.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: analytics_report [--out DIR] DATA_DIR...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::vector<std::string> dataDirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out") {
            if (++i >= argc) return Usage();
            outDir = argv[i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "analytics_report: unknown option %s\n", arg.c_str());
            return Usage();
        } else {
            dataDirs.push_back(arg);
        }
    }
    if (dataDirs.empty()) return Usage();
    if (outDir.empty()) outDir = dataDirs.front();

    ff::report::Report report;
    std::string error;
    for (const std::string& dir : dataDirs) {
        if (!ff::report::ReadInstallation(dir, report, error)) {
            std::fprintf(stderr, "analytics_report: %s\n", error.c_str());
            return 1;
        }
    }
    if (!ff::report::WriteReport(report, outDir, error)) {
        std::fprintf(stderr, "analytics_report: %s\n", error.c_str());
        return 1;
    }
    std::printf("analytics_report: %s/analytics_report.md (%d installations, %zu lines skipped)\n",
                outDir.c_str(), report.installations, report.skippedLines.size());
    return 0;
}
