// ffcheckstore: checks that a data folder's player data is consistent (see
// StoreCheck/StoreCheck.h for what that means), without changing anything in the folder.
//
//   ffcheckstore DATA_DIR [--previous FILE]
//
// With --previous, the figures of the last consistent check are read from FILE (when it
// exists) to see that nothing went back, and the figures of this check replace them when it
// finds no fault. Exit status: 0 consistent, 1 faults (one line each on standard error),
// 2 bad usage.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "StoreCheck/StoreCheck.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ffcheckstore DATA_DIR [--previous FILE]\n");
    return 2;
}

bool WriteWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);  // whole or not at all
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, previousFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--previous") {
            if (++i >= argc) return Usage();
            previousFile = argv[i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "ffcheckstore: unknown option %s\n", arg.c_str());
            return Usage();
        } else if (dataDir.empty()) {
            dataDir = arg;
        } else {
            return Usage();
        }
    }
    if (dataDir.empty()) return Usage();

    std::optional<ff::tools::StoreFigures> previous;
    std::error_code error;
    if (!previousFile.empty() && std::filesystem::exists(previousFile, error)) {
        std::ifstream in(previousFile, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        std::string why;
        previous = ff::tools::ParseFigures(text, why);
        if (!previous) {
            std::fprintf(stderr, "ffcheckstore: %s is not a file of earlier figures: %s\n",
                         previousFile.c_str(), why.c_str());
            return 2;
        }
    }

    const ff::tools::StoreReport report = ff::tools::CheckDataFolder(dataDir, previous);
    for (const std::string& fault : report.faults)
        std::fprintf(stderr, "ffcheckstore: %s: %s\n", dataDir.c_str(), fault.c_str());
    if (!report.faults.empty()) return 1;

    const ff::tools::StoreFigures& now = report.figures;
    // The stored level counts the levels won; the screen shows the one after it.
    std::printf(
        "store consistent: %d levels won (the screen shows level %d), %d plays counted (won or "
        "lost), %zu figures, currency %d, world rank #%d, score total %d\n",
        now.level, now.level + 1, now.playCount, report.figureCount, now.currency, now.rank,
        now.scoreTotal);
    if (!report.storeFile.empty()) std::printf("store file: %s\n", report.storeFile.c_str());
    if (!previousFile.empty() && !WriteWhole(previousFile, ff::tools::FormatFigures(now))) {
        std::fprintf(stderr, "ffcheckstore: cannot write %s\n", previousFile.c_str());
        return 2;
    }
    return 0;
}
