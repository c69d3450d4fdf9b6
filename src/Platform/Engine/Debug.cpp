/*
 * Sends a log message to standard error, then to the log file, then to listeners, all under one
 * lock on a single shared state. Write is the centre: the settings functions change what it reads,
 * and a failed expectation ends up in it as an Assert message. The file part appends, flushes,
 * then checks the size, so rotation happens between messages and not inside one. No setup call is
 * needed, since without a log file or listeners those steps are skipped.
 */
#include "Platform/Engine/Debug.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Engine/StackTrace.h"

namespace ff {
namespace {

struct LogState {
    std::recursive_mutex mutex;  // recursive: a listener may log again
    std::vector<std::pair<uint64_t, Debug::Listener>> listeners;
    uint64_t nextId = 0;
    // Null while no file is set or the last open failed; Write then skips the file part.
    FILE* file = nullptr;
    // Kept after opening because rotation renames this path and opens it again.
    std::string filePath;
    Debug::LogFileLimits limits;
    bool toStandardError = true;
    // Listener calls now nested inside each other; guarded by the mutex, so it counts for the
    // thread that holds it.
    int depth = 0;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging works during exit
    return *state;
}

// "2026-01-31T12:00:00.250Z"
std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds since the epoch modulo 1000 leave the part within the second, such as 250 for
    // ".250Z".
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as 2026 and 01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// <path>.<keep-1> -> <path>.<keep>, ..., <path> -> <path>.1; the oldest goes.
void ShiftRotatedFiles(const std::string& path, int keep) {
    if (keep <= 0) {
        std::remove(path.c_str());
        return;
    }
    std::remove((path + "." + std::to_string(keep)).c_str());
    // Runs from the oldest down so that no rename lands on a file still to be moved. With keep 3:
    // .3 is removed, .2 becomes .3, .1 becomes .2, then the current file becomes .1. Gaps are
    // harmless, as a rename of an absent file just fails.
    for (int i = keep - 1; i >= 1; --i)
        std::rename((path + "." + std::to_string(i)).c_str(),
                    (path + "." + std::to_string(i + 1)).c_str());
    std::rename(path.c_str(), (path + ".1").c_str());
}

void OpenLogFile(LogState& state) {
    state.file = std::fopen(state.filePath.c_str(), "a");
}

// Called after each write: a file past its limit is rotated and a fresh one started.
void BoundLogFile(LogState& state) {
    if (!state.file || std::ftell(state.file) < state.limits.maxBytes) return;
    // Closed before the renames, so the stream doesn't go on writing into the file that is now
    // <path>.1.
    std::fclose(state.file);
    ShiftRotatedFiles(state.filePath, state.limits.keep);
    OpenLogFile(state);
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer.
    return "Log";
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The stack follows the message, as its own indented lines.
    const int messageLength = static_cast<int>(message.size());
    // The views need not end in a null character, so their lengths go to "%.*s", which takes an
    // int. An empty trace prints nothing.
    const int traceLength = static_cast<int>(stackTrace.size());
    if (state.toStandardError) {
        std::fprintf(stderr, "[%s] %.*s\n%.*s", LogTypeName(type), messageLength, message.data(),
                     traceLength, stackTrace.data());
    }
    if (state.file) {
        std::fprintf(state.file, "%s [%s] %.*s\n%.*s", UtcNow().c_str(), LogTypeName(type),
                     messageLength, message.data(), traceLength, stackTrace.data());
        // Flushed per message because abort, as in ReportBrokenExpectation, need not write out
        // buffered text.
        std::fflush(state.file);
        BoundLogFile(state);
    }
    // A listener that logs must not recurse without end.
    if (state.depth > 2 || state.listeners.empty()) return;
    // Levels 0, 1 and 2 reach the listeners; a message logged at level 3 still goes to standard
    // error and the file, but is not passed on.
    ++state.depth;
    std::string text(message), trace(stackTrace);
    // A copy, because the recursive mutex lets a listener subscribe or disconnect during this
    // loop, which would invalidate iterators into the shared list.
    auto listeners = state.listeners;
    for (auto& [id, listener] : listeners) listener(text, trace, type);
    --state.depth;
}

Connection Debug::SubscribeLogMessages(Listener listener) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    uint64_t id = ++state.nextId;
    state.listeners.emplace_back(id, std::move(listener));
    // Holds only the id, which is never reused, so disconnecting removes just this entry. The
    // state outlives everything, so the connection may be dropped even during exit.
    return Connection([id] {
        LogState& s = State();
        std::lock_guard l(s.mutex);
        std::erase_if(s.listeners, [id](auto& entry) { return entry.first == id; });
    });
}

void Debug::SetLogFile(const std::string& path, LogFileLimits limits) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
    state.filePath = path;
    state.limits = limits;
    // With an empty path the old file is already closed and `file` stays null, which turns file
    // logging off.
    if (path.empty()) return;
    OpenLogFile(state);
    if (!state.file) return;
    std::fprintf(state.file, "%s ---- run started (process %ld) ----\n", UtcNow().c_str(),
                 static_cast<long>(::getpid()));
    std::fflush(state.file);
    // Opening appends, so a file left by an earlier run may already be at its limit.
    BoundLogFile(state);
}

void Debug::SetStandardErrorEnabled(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.toStandardError = enabled;
}

namespace internal {

bool ReportBrokenExpectation(const char* condition, std::string_view message, const char* file,
                             int line, bool stop) {
    // Gives, for example, "index out of range (index < count is false at Touch.cpp:42)".
    std::string text(message);
    text += " (";
    text += condition;
    text += " is false at ";
    text += file;
    text += ":" + std::to_string(line) + ")";
    Debug::Write(LogType::Assert, text, CaptureStackTrace(1));
    if (stop) {
        // Said on standard error even when it is silenced: the program ends here.
        if (!State().toStandardError) std::fprintf(stderr, "[Assert] %s\n", text.c_str());
        std::abort();
    }
    return false;
}

}  // namespace internal

}  // namespace ff
