#pragma once
// The engine log: every message goes to standard error, to the log file when one is set,
// and to the subscribers of `Debug::LogMessageReceived` (message, stack trace text, type).
// Thread-safe: any thread may log; subscribers are called on the logging thread, one message
// at a time.

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Engine/Event.h"

namespace ff {

enum class LogType {
    Error,      // a failure the program recovers from
    Assert,     // a broken expectation in code
    Warning,    // something unusual but handled
    Log,        // information
    Exception,  // an exception that was caught and reported
};

const char* LogTypeName(LogType type);

class Debug {
  public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace,
                                        LogType type)>;

    static void Log(std::string_view message) { Write(LogType::Log, message); }
    static void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
    static void LogError(std::string_view message) { Write(LogType::Error, message); }
    static void LogException(std::string_view message, std::string_view stackTrace = {}) {
        Write(LogType::Exception, message, stackTrace);
    }
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Subscribes to every message; keep the connection for as long as you listen.
    [[nodiscard]] static Connection SubscribeLogMessages(Listener listener);

    // Mirror of all messages into a file, each line with its UTC time, after a line that marks
    // the start of this run. The file is bounded: once a write takes it past `maxBytes` it
    // becomes <path>.1 (the older ones move up to <path>.<keep>, the oldest goes) and a fresh
    // file starts. Empty path closes it.
    struct LogFileLimits {
        long maxBytes = 2L << 20;  // bytes of one file
        int keep = 3;              // rotated files kept beside the current one, 0 or more
    };
    static void SetLogFile(const std::string& path, LogFileLimits limits);
    static void SetLogFile(const std::string& path) { SetLogFile(path, LogFileLimits{}); }
    // Standard error output can be silenced for noisy tests.
    static void SetStandardErrorEnabled(bool enabled);
};

namespace internal {
// Logs a broken expectation as an Assert with the caller's stack; stops the program when
// `stop`. Answers false, for FF_VERIFY.
bool ReportBrokenExpectation(const char* condition, std::string_view message, const char* file,
                             int line, bool stop);
}  // namespace internal

}  // namespace ff

// Checks a programmer's expectation, with a message that says what the caller did wrong.
// A broken one is logged as an Assert with the stack; debug builds then stop, release
// builds go on so that the caller can fail softly:
//   if (!FF_VERIFY(index < count, "GetTouch: index out of range; check TouchCount() first"))
//       return {};
#ifdef NDEBUG
#define FF_VERIFY(condition, message) \
    (static_cast<bool>(condition) ||  \
     ::ff::internal::ReportBrokenExpectation(#condition, message, __FILE__, __LINE__, false))
#else
#define FF_VERIFY(condition, message) \
    (static_cast<bool>(condition) ||  \
     ::ff::internal::ReportBrokenExpectation(#condition, message, __FILE__, __LINE__, true))
#endif
