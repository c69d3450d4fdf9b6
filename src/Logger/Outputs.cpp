/*
 * Writes messages that already passed a filter to the engine's log or to standard output. In both
 * classes one Log overload hands over to the other: the engine output when the context is empty,
 * the console output in all cases. Neither class has fields, so calls share nothing here but the
 * destination.
 */
#include <cstdio>
#include <string>

#include "Logger/LoggerOutput.h"
#include "Platform/Engine/Debug.h"

namespace Orvane {
namespace {

bool ToEngineLogType(Severity severity, ff::LogType& type) {
    // Matches single flags only: None or a combination such as Info | Warning (3) returns false
    // and leaves `type` unset, so callers must check the result before using it.
    switch (severity) {
        case Severity::Info:
            type = ff::LogType::Log;
            return true;
        case Severity::Warning:
            type = ff::LogType::Warning;
            return true;
        case Severity::Error:
            type = ff::LogType::Error;
            return true;
        default:
            return false;
    }
}

}  // namespace

void EngineLogOutput::Log(std::string_view message, Priority, Severity severity,
                          const LogContext& context) {
    if (!context.IsSet()) {
        // The priority is not used by either engine overload, so 0 serves as well as the real one.
        Log(message, 0, severity);
        return;
    }
    ff::LogType type;
    if (!ToEngineLogType(severity, type)) return;
    std::string linked;
    // The 12 extra characters are the 11 of " (context: " and the closing parenthesis, so the
    // appends need no second allocation.
    linked.reserve(message.size() + context.name.size() + 12);
    linked.append(message).append(" (context: ").append(context.name).append(")");
    ff::Debug::Write(type, linked);
}

void EngineLogOutput::Log(std::string_view message, Priority, Severity severity) {
    ff::LogType type;
    if (ToEngineLogType(severity, type)) ff::Debug::Write(type, message);
}

void ConsoleOutput::Log(std::string_view message, Priority priority, Severity severity,
                        const LogContext&) {
    Log(message, priority, severity);
}

void ConsoleOutput::Log(std::string_view message, Priority, Severity severity) {
    if (severity != Severity::Info && severity != Severity::Warning &&
        severity != Severity::Error) {
        return;
    }
    // One write per line, so that lines from several threads do not interleave.
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Standard output may be buffered, for example when redirected; flushing hands each line over
    // at once.
    std::fflush(stdout);
}

}  // namespace Orvane
