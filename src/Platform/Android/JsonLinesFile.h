#pragma once
// Appends one JSON record per line to a file in the data folder, each with a "time" field
// (UTC, ISO 8601). Thread-safe; every line is flushed before Append returns, so a crash loses
// nothing that was appended.

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace ff::android {

class JsonLinesFile {
  public:
    // `fileName` lives in `dataDir`, or in Directories::Data() when `dataDir` is empty.
    JsonLinesFile(std::string fileName, std::string dataDir);

    // Returns false (and logs the path) when the file cannot be written.
    bool Append(nlohmann::json record);
    [[nodiscard]] std::string Path() const;

  private:
    std::string fileName_;
    std::string dataDir_;
    std::mutex mutex_;
};

}  // namespace ff::android
