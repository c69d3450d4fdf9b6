#include "Platform/Android/JsonLinesFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace

JsonLinesFile::JsonLinesFile(std::string fileName, std::string dataDir)
    : fileName_(std::move(fileName)), dataDir_(std::move(dataDir)) {}

std::string JsonLinesFile::Path() const {
    return (dataDir_.empty() ? Directories::Data() : dataDir_) + "/" + fileName_;
}

bool JsonLinesFile::Append(nlohmann::json record) {
    nlohmann::json line = {{"time", UtcNow()}};
    line.update(record);
    // Invalid UTF-8 in a name must not cost the record: replace it instead of throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string path = Path();
    std::lock_guard lock(mutex_);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text << '\n';
    out.flush();
    if (!out) {
        Debug::LogError("Cannot append to " + path +
                        ": check that the data folder exists and is writable.");
        return false;
    }
    return true;
}

}  // namespace ff::android
