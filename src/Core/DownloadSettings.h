#pragma once
// Settings every file download shares, from the "CoreDownloads" configuration node.
//
//   "CoreDownloads": {"maxConcurrentTransfers": 8, "maxRedirects": 5,
//                     "maxFileBytes": 536870912, "stallTimeout": 0, "logProgress": false,
//                     "caFile": ""}

#include <cstdint>
#include <string>

namespace Orvane {

struct DownloadSettings {
    static constexpr const char* ConfigKey = "CoreDownloads";

    int maxConcurrentTransfers = 8;      // downloads running at once; more wait in order
    int maxRedirects = 5;                // redirects followed (http and https only)
    int64_t maxFileBytes = 512ll << 20;  // bytes; a larger file fails; 0 = no limit
    int stallTimeout = 0;                // milliseconds without data; 0 = the request's timeout
    bool logProgress = false;            // an info line per 10 % of each download
    std::string caFile;                  // PEM certificates to trust; empty = the system's

    // The node's values over the defaults; a field of the wrong type keeps its default and is
    // logged with its name.
    [[nodiscard]] static DownloadSettings Current();
};

}  // namespace Orvane
