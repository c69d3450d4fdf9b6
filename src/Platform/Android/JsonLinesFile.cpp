#include "Platform/Android/JsonLinesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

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

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The end of the last whole line: a line that an earlier run left half written (killed, or a
// disk that filled before its cut could be undone) ends without a newline and is cut off,
// so the next record does not merge with it.
off_t WholeLinesEnd(int fd, off_t size) {
    char last = '\n';
    if (size == 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n') return size;
    char chunk[4096];
    off_t end = size;
    while (end > 0) {
        off_t start = end > off_t(sizeof chunk) ? end - off_t(sizeof chunk) : 0;
        ssize_t got = ::pread(fd, chunk, size_t(end - start), start);
        if (got != end - start) return size;  // unreadable: leave the file as it is
        for (ssize_t i = got - 1; i >= 0; --i)
            if (chunk[i] == '\n') return start + i + 1;
        end = start;
    }
    return 0;
}

// Writes `text` at the end of the file, whole or not at all: a write cut short (a full disk,
// a size limit) is taken back to where the record began.
bool AppendWhole(const std::string& path, const std::string& text, std::string& reason) {
    FileDescriptor file{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
    if (file.fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    off_t size = ::lseek(file.fd, 0, SEEK_END);
    if (size < 0) {
        reason = std::strerror(errno);
        return false;
    }
    off_t begin = WholeLinesEnd(file.fd, size);
    if (begin != size && ::ftruncate(file.fd, begin) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n =
            ::pwrite(file.fd, text.data() + written, text.size() - written, begin + off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing was written";
            if (::ftruncate(file.fd, begin) != 0)
                reason += "; the half-written record stays until the next append cuts it";
            return false;
        }
        written += size_t(n);
    }
    return true;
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
    line.update(record);
    // Invalid UTF-8 in a name must not cost the record: replace it instead of throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string path = Path();
    text += '\n';
    std::lock_guard lock(mutex_);
    MakeRoomFor(path, text.size());
    std::string reason;
    if (!AppendWhole(path, text, reason)) {
        Debug::LogError("Cannot append to " + path + " (" + reason +
                        "): check that the data folder exists, is writable and has room.");
        return false;
    }
    return true;
}

}  // namespace ff::android
