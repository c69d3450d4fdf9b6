#pragma once
// Outputs: where the text of a message that passed a configuration's filter goes.

#include <memory>
#include <string_view>

#include "Logger/Severity.h"

namespace Orvane {

// Called from any thread that logs: implementations must be thread-safe.
class ILoggerOutput {
  public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(std::string_view message, Priority priority, Severity severity,
                     const LogContext& context) = 0;
    virtual void Log(std::string_view message, Priority priority, Severity severity) = 0;
};

// Names an output class; configurations that name the same type share one output object.
// Compared by address: `Of<T>()` answers the same object for the same T.
struct OutputProviderType {
    const char* name;
    std::shared_ptr<ILoggerOutput> (*create)();

    template <class T>
    static const OutputProviderType* Of() {
        static const OutputProviderType type{
            T::TypeName, [] { return std::shared_ptr<ILoggerOutput>(std::make_shared<T>()); }};
        return &type;
    }
};

// The engine's log: Info as a log line, Warning as a warning, Error as an error; other
// severity values write nothing. A context is named after the message.
class EngineLogOutput final : public ILoggerOutput {
  public:
    static constexpr const char* TypeName = "Orvane.FilteredLogger.EngineLogOutput";
    void Log(std::string_view message, Priority priority, Severity severity,
             const LogContext& context) override;
    void Log(std::string_view message, Priority priority, Severity severity) override;
};

// One line on standard output per Info, Warning or Error message; ignores the context.
class ConsoleOutput final : public ILoggerOutput {
  public:
    static constexpr const char* TypeName = "Orvane.FilteredLogger.ConsoleOutput";
    void Log(std::string_view message, Priority priority, Severity severity,
             const LogContext& context) override;
    void Log(std::string_view message, Priority priority, Severity severity) override;
};

}  // namespace Orvane
