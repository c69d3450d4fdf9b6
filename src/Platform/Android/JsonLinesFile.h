#pragma once
// Appends one JSON record per line to a file in the data folder, each with a "time" field
// (UTC, ISO 8601). Thread-safe; every line is written before Append returns, so a crash loses
// nothing that was appended. Each record is whole or absent: a write that fails midway is
// taken back, and a half line left by an earlier run is cut off before the next record.
//
// The file stands for a remote server's store, so it must not fill the disk: a line that
// would take it past `maxBytes` goes into a fresh file, and the full one becomes <name>.1
// (older ones move up to <name>.<keep>; the oldest goes).

#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace ff::android {

class JsonLinesFile {
  public:
    struct Limits {
        uintmax_t maxBytes = 4u << 20;  // bytes of one file
        int keep = 3;                   // full files kept beside the current one, 0 or more
    };

    // `fileName` lives in `dataDir`, or in Directories::Data() when `dataDir` is empty.
    JsonLinesFile(std::string fileName, std::string dataDir, Limits limits);
    JsonLinesFile(std::string fileName, std::string dataDir)
        : JsonLinesFile(std::move(fileName), std::move(dataDir), Limits{}) {}

    // Returns false (and logs the path) when the file cannot be written.
    bool Append(nlohmann::json record);
    [[nodiscard]] std::string Path() const;

  private:
    void MakeRoomFor(const std::string& path, size_t bytes);

    std::string fileName_;
    std::string dataDir_;
    Limits limits_;
    std::mutex mutex_;
};

}  // namespace ff::android
