/*
 * Appends timestamped JSON records to a log file and rotates it by size. Append builds the whole
 * line first, then takes the lock for the size check, the renames and the write, so threads
 * sharing one object cannot mix lines or rotate twice.
 */
#include "Platform/Android/JsonLinesFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::android {
namespace {

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder within the current second, since the calendar fields below carry whole seconds
    // only.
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

JsonLinesFile::JsonLinesFile(std::string fileName, std::string dataDir, Limits limits)
    : fileName_(std::move(fileName)), dataDir_(std::move(dataDir)), limits_(limits) {}

void JsonLinesFile::MakeRoomFor(const std::string& path, size_t bytes) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    // A line that exactly fills the limit still fits. A missing or empty file is never rotated, so
    // a line longer than the limit gets a file to itself.
    if (error || size == 0 || size + bytes <= limits_.maxBytes) return;
    auto numbered = [&](int i) { return path + "." + std::to_string(i); };
    if (limits_.keep <= 0) {
        std::filesystem::remove(path, error);
        return;
    }
    std::filesystem::remove(numbered(limits_.keep), error);
    // Highest number first, so that no file lands on one still to be moved. With keep = 3: .3 is
    // removed, .2 becomes .3, .1 becomes .2, and the current file becomes .1. Errors are ignored
    // because early on some numbers do not exist yet.
    for (int i = limits_.keep - 1; i >= 1; --i)
        std::filesystem::rename(numbered(i), numbered(i + 1), error);
    std::filesystem::rename(path, numbered(1), error);
}

std::string JsonLinesFile::Path() const {
    return (dataDir_.empty() ? Directories::Data() : dataDir_) + "/" + fileName_;
}

bool JsonLinesFile::Append(nlohmann::json record) {
    nlohmann::json line = {{"time", UtcNow()}};
    // The record must be a JSON object, or update throws; a "time" of its own replaces the stamp.
    line.update(record);
    // Invalid UTF-8 in a name must not cost the record: replace it instead of throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string path = Path();
    std::lock_guard lock(mutex_);
    // One byte more for the newline.
    MakeRoomFor(path, text.size() + 1);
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
