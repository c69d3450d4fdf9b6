#pragma once
// Orvane::Log: the class-wide facade that every framework module writes through.
//
//   Log::Info("text");                          Log::Warning("text", priority);
//   Log::Error([&] { return Describe(x); });    built only when some output takes it
//   Log::InfoFormat("{0} of {1}", a, b);        formatted only when some output takes it
//   Log::WarningFormat(priority, context, "{0}", a);
//
// Each severity has the forms (message | builder) [, priority] [, context], and a Format form
// with [priority,] [context,] format, args... The category of a message is the caller's
// dotted name, recorded at the call site. A message whose severity no configuration takes
// costs one relaxed atomic load; one that category rules reject, a table read more (after
// the first message from its call site).
//
// The logger is built on first use with every registered loader's configuration. A message
// logged while it is being built (by a loader inside its own Load, or by another thread)
// goes through the configurations added so far, starting with the built-in one.

#include <atomic>
#include <source_location>

#include "Logger/Logger.h"

namespace Orvane {

namespace FilteredLogger::detail {
// Union of the severity masks of the facade logger's configurations; all bits until it is
// built, so that the first message builds it.
extern std::atomic<uint8_t> facadePassMask;
// The facade logger's call-site verdicts (category rules that reject a caller).
extern SiteVerdicts facadeVerdicts;
// The facade's logger once it exists.
extern std::atomic<Logger*> facadeLogger;

inline bool FacadeRejects(Severity severity, const char* function) {
    return (facadePassMask.load(std::memory_order_relaxed) & static_cast<uint8_t>(severity)) == 0 ||
           facadeVerdicts.Rejects(function, severity);
}

void FacadeWrite(Severity severity, Priority priority, const LogContext& context,
                 const char* function, const MessageSource& source);

template <class... Args>
void FacadeFormat(Severity severity, Priority priority, const LogContext& context,
                  const FormatText& format, const Args&... args) {
    const PackedFormat<sizeof...(Args)> packed{format.format, {FormatArg::Of(args)...}};
    FacadeWrite(severity, priority, context, format.function, FromFormat(packed));
}
}  // namespace FilteredLogger::detail

#define ORVANE_LOG_SEVERITY_FORMS(Name, Sev)                                                      \
    static void Name(LogText message, Priority priority = 0, const LogContext& context = {}) {    \
        if (FilteredLogger::detail::FacadeRejects(Sev, message.function)) return;                 \
        FilteredLogger::detail::FacadeWrite(Sev, priority, context, message.function,             \
                                            {message.text});                                      \
    }                                                                                             \
    static void Name(LogText message, const LogContext& context) {                                \
        Name(message, 0, context);                                                                \
    }                                                                                             \
    template <MessageBuilder F>                                                                   \
    static void Name(F&& build, Priority priority = 0, const LogContext& context = {},            \
                     std::source_location site = std::source_location::current()) {               \
        if (FilteredLogger::detail::FacadeRejects(Sev, site.function_name())) return;             \
        FilteredLogger::detail::FacadeWrite(Sev, priority, context, site.function_name(),         \
                                            FilteredLogger::detail::FromBuilder(build));          \
    }                                                                                             \
    template <MessageBuilder F>                                                                   \
    static void Name(F&& build, const LogContext& context,                                        \
                     std::source_location site = std::source_location::current()) {               \
        if (FilteredLogger::detail::FacadeRejects(Sev, site.function_name())) return;             \
        FilteredLogger::detail::FacadeWrite(Sev, 0, context, site.function_name(),                \
                                            FilteredLogger::detail::FromBuilder(build));          \
    }                                                                                             \
    template <class... Args>                                                                      \
    static void Name##Format(FormatText format, const Args&... args) {                            \
        if (FilteredLogger::detail::FacadeRejects(Sev, format.function)) return;                  \
        FilteredLogger::detail::FacadeFormat(Sev, 0, {}, format, args...);                        \
    }                                                                                             \
    template <class... Args>                                                                      \
    static void Name##Format(Priority priority, FormatText format, const Args&... args) {         \
        if (FilteredLogger::detail::FacadeRejects(Sev, format.function)) return;                  \
        FilteredLogger::detail::FacadeFormat(Sev, priority, {}, format, args...);                 \
    }                                                                                             \
    template <class... Args>                                                                      \
    static void Name##Format(const LogContext& context, FormatText format, const Args&... args) { \
        if (FilteredLogger::detail::FacadeRejects(Sev, format.function)) return;                  \
        FilteredLogger::detail::FacadeFormat(Sev, 0, context, format, args...);                   \
    }                                                                                             \
    template <class... Args>                                                                      \
    static void Name##Format(Priority priority, const LogContext& context, FormatText format,     \
                             const Args&... args) {                                               \
        if (FilteredLogger::detail::FacadeRejects(Sev, format.function)) return;                  \
        FilteredLogger::detail::FacadeFormat(Sev, priority, context, format, args...);            \
    }

class Log {
  public:
    ORVANE_LOG_SEVERITY_FORMS(Info, Severity::Info)
    ORVANE_LOG_SEVERITY_FORMS(Warning, Severity::Warning)
    ORVANE_LOG_SEVERITY_FORMS(Error, Severity::Error)

    // Whether a message would pass the default configuration, or the configuration made from
    // `config` (true when there is none), for the calling code's categories.
    static bool CanDisplayLog(Severity severity,
                              std::source_location site = std::source_location::current());
    static bool CanDisplayLog(Priority priority, Severity severity,
                              std::source_location site = std::source_location::current());
    static bool CanDisplayLog(const ILoggerOutputConfig& config, Severity severity,
                              std::source_location site = std::source_location::current());
    static bool CanDisplayLog(const ILoggerOutputConfig& config, Priority priority,
                              Severity severity,
                              std::source_location site = std::source_location::current());

    static void AddConfig(const LoggerConfigPtr& config);
    static void RemoveConfig(const LoggerConfigPtr& config);
    static bool AutogenerateCategories();
    static void SetAutogenerateCategories(bool value);

    // The one logger, built on first use. Never destroyed, so that threads may log during
    // exit.
    static FilteredLogger::Logger& Logger() {
        // Inline: callers that hold no reference ask for it on every message.
        if (auto* logger = FilteredLogger::detail::facadeLogger.load(std::memory_order_acquire))
            return *logger;
        return CreateLogger();
    }
    static bool IsCreated();       // built, loaders asked
    static bool IsConstructing();  // built, loaders being asked for their configurations

  private:
    static FilteredLogger::Logger& CreateLogger();
};

#undef ORVANE_LOG_SEVERITY_FORMS

}  // namespace Orvane
