#pragma once
// The framework's filtered logger.
//
//   Orvane::Log                      the class-wide facade every framework module writes through
//   Orvane::FilteredLogger::Logger   keeps the output configurations and filters messages
//
// Sections: severities and call sites / outputs / configurations and loaders / Logger / Log.
//
// Each output configuration pairs an output (engine log, standard output, ...) with a severity
// mask and per-category rules. A message's categories are the dotted prefixes of its caller's
// name, "Namespace.Class.Method", taken from the call site (std::source_location) and parsed
// only when a configuration with rules needs them.
//
// Thread-safety: any thread may log while configurations are added, removed or swapped by a
// loader. Writers serialise on a lock and publish an immutable snapshot; readers take no lock.
// A message rejected by every configuration's severity mask costs one relaxed atomic load:
// nothing is formatted, built or allocated.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Engine/Event.h"

namespace Orvane {

// ---------------------------------------------------------------------------------------------
// Severities and call sites
// ---------------------------------------------------------------------------------------------

enum class Severity : uint8_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};
constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Overlaps(Severity a, Severity b) { return (a & b) != Severity::None; }

// Higher is more important; forms without a priority use 0.
using Priority = uint32_t;

// The scene object a message is about; the engine-log output names it beside the message.
struct LogContext {
    constexpr LogContext() = default;
    constexpr explicit LogContext(std::string_view objectName) : name(objectName) {}
    std::string_view name;  // empty = no context
    [[nodiscard]] constexpr bool IsSet() const { return !name.empty(); }
};

// Writes `dotted` ("Orvane.Ads.AdsService.Show") for a compiler function signature into `out`
// (truncated at `capacity - 1`, always terminated); returns its length. Namespaces, classes and
// the method are kept; template arguments, return type, parameters, lambdas and anonymous
// namespaces are dropped.
size_t DottedCallerName(std::string_view functionSignature, char* out, size_t capacity);

// A message text together with where it was written. Built implicitly from any string.
struct LogText {
    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    LogText(const S& message, std::source_location site = std::source_location::current())
        : text(message), function(site.function_name()) {}
    std::string_view text;
    const char* function;
};

// A composite format ("{0} of {1}") together with where it was written.
struct FormatText {
    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    FormatText(const S& format, std::source_location site = std::source_location::current())
        : format(format), function(site.function_name()) {}
    std::string_view format;
    const char* function;
};

template <class F>
concept MessageBuilder = std::invocable<F&> && !std::convertible_to<const F&, std::string_view>;

// ---------------------------------------------------------------------------------------------
// Outputs
// ---------------------------------------------------------------------------------------------

// Where text goes. Called from any thread that logs: implementations must be thread-safe.
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(std::string_view message, Priority priority, Severity severity,
                     const LogContext& context) = 0;
    virtual void Log(std::string_view message, Priority priority, Severity severity) = 0;
};

// Names an output class; configurations that name the same type share one output object.
struct OutputProviderType {
    const char* name;
    std::shared_ptr<ILoggerOutput> (*create)();

    template <class T>
    static const OutputProviderType* Of() {
        static const OutputProviderType type{T::TypeName, [] {
                                                 return std::shared_ptr<ILoggerOutput>(
                                                     std::make_shared<T>());
                                             }};
        return &type;
    }
};

// Info as a log line, Warning as a warning, Error as an error; other values write nothing.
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

// ---------------------------------------------------------------------------------------------
// Configurations and loaders
// ---------------------------------------------------------------------------------------------

struct CategoryConfig {
    std::string category;                   // dotted name, e.g. "Orvane.Ads"
    Severity logTypeFilter = Severity::All;  // severities that pass under this rule
    Priority minimumPriority = 0;           // messages below it are rejected under this rule
    bool readOnlyCategory = false;          // for configuration tools; the logger ignores it

    static Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
    static Severity EvaluateSeverityFilter(const std::vector<bool>& severityStates);
};

// Read once, when the configuration is added; later changes need a remove and add (or a loader
// swap) to take effect.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    virtual const std::vector<CategoryConfig>* Categories() const = 0;  // null = none
    virtual Severity TypeFilter() const = 0;
    virtual const OutputProviderType* OutputType() const = 0;
    virtual bool DisableBuiltInOutput() const = 0;
};
using LoggerConfigPtr = std::shared_ptr<const ILoggerOutputConfig>;

// A plain configuration record.
struct OutputConfig final : ILoggerOutputConfig {
    std::vector<CategoryConfig> categories;
    Severity typeFilter = Severity::All;
    const OutputProviderType* outputType = OutputProviderType::Of<EngineLogOutput>();
    bool disableBuiltInOutput = false;

    const std::vector<CategoryConfig>* Categories() const override {
        return categories.empty() ? nullptr : &categories;
    }
    Severity TypeFilter() const override { return typeFilter; }
    const OutputProviderType* OutputType() const override { return outputType; }
    bool DisableBuiltInOutput() const override { return disableBuiltInOutput; }
};

// Provided by framework modules; may swap its configuration at any time, from any thread,
// by raising the changed event with (new, old), either of which may be null.
class ILoggerOutputConfigLoader {
public:
    using ChangedListener = std::function<void(LoggerConfigPtr newConfig, LoggerConfigPtr old)>;
    virtual ~ILoggerOutputConfigLoader() = default;
    [[nodiscard]] virtual ff::Connection SubscribeConfigChangedFrom(ChangedListener listener) = 0;
    virtual bool AutogenerateCategories() const = 0;
    virtual LoggerConfigPtr Load() = 0;  // null = this loader has nothing to add
};

// Keeps the listeners of the changed event, thread-safely.
class LoggerOutputConfigLoaderBase : public ILoggerOutputConfigLoader {
public:
    LoggerOutputConfigLoaderBase();
    ff::Connection SubscribeConfigChangedFrom(ChangedListener listener) override;

protected:
    void RaiseConfigChangedFrom(const LoggerConfigPtr& newConfig, const LoggerConfigPtr& old);

private:
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
};

using LoaderFactory = std::function<std::shared_ptr<ILoggerOutputConfigLoader>()>;

namespace FilteredLogger {

// Registers a loader class. Before the logger exists it is created with the logger; after, at
// once. Thread-safe.
void RegisterLoaderType(LoaderFactory factory);

// ---------------------------------------------------------------------------------------------
// Logger
// ---------------------------------------------------------------------------------------------

namespace detail {
// Union of the severity masks of all configurations; 0xFF until the logger is built.
extern std::atomic<uint8_t> passMask;

struct FormatArg {
    const void* value;
    void (*append)(std::string& out, const void* value);
};
// Produces the message text on demand; at most once per message.
struct MessageSource {
    std::string_view plain;                                // used when produce is null
    void (*produce)(const void* self, std::string& out) = nullptr;
    const void* self = nullptr;
};

void Write(Severity severity, Priority priority, const LogContext& context, const char* function,
           const MessageSource& source);
void AppendFormatted(std::string& out, std::string_view format, const FormatArg* args,
                     size_t count);
bool CanDisplay(const ILoggerOutputConfig* config, bool useDefault, Priority priority,
                Severity severity, const char* function);

void AppendText(std::string& out, std::string_view value);
void AppendInt(std::string& out, long long value);
void AppendUnsigned(std::string& out, unsigned long long value);
void AppendDouble(std::string& out, double value);

template <class T>
void AppendValue(std::string& out, const void* p) {
    const T& v = *static_cast<const T*>(p);
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        AppendText(out, v ? std::string_view(v) : std::string_view("null"));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        AppendText(out, std::string_view(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        AppendText(out, v ? "True" : "False");
    } else if constexpr (std::is_same_v<T, char>) {
        out.push_back(v);
    } else if constexpr (std::is_enum_v<T>) {
        AppendInt(out, static_cast<long long>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        AppendInt(out, v);
    } else if constexpr (std::is_integral_v<T>) {
        AppendUnsigned(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendDouble(out, v);
    } else if constexpr (requires { std::string(v.ToString()); }) {
        AppendText(out, v.ToString());
    } else {
        static_assert(sizeof(T) == 0, "give the type a ToString() or pass its text");
    }
}

inline bool QuickReject(Severity severity) {
    return (passMask.load(std::memory_order_relaxed) & static_cast<uint8_t>(severity)) == 0;
}

template <class F>
void Build(Severity s, Priority p, const LogContext& c, const char* fn, F& build) {
    MessageSource src;
    src.self = &build;
    src.produce = [](const void* self, std::string& out) {
        auto& f = *static_cast<F*>(const_cast<void*>(self));
        AppendText(out, std::string_view(f()));
    };
    Write(s, p, c, fn, src);
}

template <class... Args>
void Format(Severity s, Priority p, const LogContext& c, const FormatText& fmt,
            const Args&... args) {
    struct Packed {
        std::string_view format;
        FormatArg args[sizeof...(Args) > 0 ? sizeof...(Args) : 1];
    } packed{fmt.format, {FormatArg{&args, &AppendValue<std::decay_t<Args>>}...}};
    MessageSource src;
    src.self = &packed;
    src.produce = [](const void* self, std::string& out) {
        auto& pk = *static_cast<const Packed*>(self);
        AppendFormatted(out, pk.format, pk.args, sizeof...(Args));
    };
    Write(s, p, c, fmt.function, src);
}
}  // namespace detail

class Logger {
public:
    static constexpr Priority DefaultPriority = 0;
    static constexpr const char* logClassName = "Orvane.Log";
    static constexpr const char* loggerClassName = "Orvane.FilteredLogger.Logger";

    void Log(Severity severity, Priority priority, LogText message, LogContext context = {}) {
        if (detail::QuickReject(severity)) return;
        detail::MessageSource src{message.text};
        detail::Write(severity, priority, context, message.function, src);
    }
    template <MessageBuilder F>
    void Log(Severity severity, Priority priority, F&& build, LogContext context = {},
             std::source_location site = std::source_location::current()) {
        if (detail::QuickReject(severity)) return;
        detail::Build(severity, priority, context, site.function_name(), build);
    }
    template <class... Args>
    void LogFormat(Severity severity, Priority priority, LogContext context, FormatText format,
                   const Args&... args) {
        if (detail::QuickReject(severity)) return;
        detail::Format(severity, priority, context, format, args...);
    }

    // For the default configuration, or the one made from `config` (true when there is none).
    bool CanDisplayLog(Priority priority, Severity severity,
                       std::source_location site = std::source_location::current());
    bool CanDisplayLog(const ILoggerOutputConfig& config, Priority priority, Severity severity,
                       std::source_location site = std::source_location::current());

    void AddConfig(const LoggerConfigPtr& config);
    void RemoveConfig(const LoggerConfigPtr& config);

    bool AutogenerateCategories() const;
    void SetAutogenerateCategories(bool value);
};

}  // namespace FilteredLogger

// ---------------------------------------------------------------------------------------------
// Log: the facade
// ---------------------------------------------------------------------------------------------

#define ORVANE_LOG_SEVERITY_FORMS(Name, Sev)                                                     \
    static void Name(LogText message, Priority priority = 0, LogContext context = {}) {          \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::MessageSource src{message.text};                                 \
        FilteredLogger::detail::Write(Sev, priority, context, message.function, src);            \
    }                                                                                            \
    static void Name(LogText message, LogContext context) { Name(message, 0, context); }         \
    template <MessageBuilder F>                                                                  \
    static void Name(F&& build, Priority priority = 0, LogContext context = {},                  \
                     std::source_location site = std::source_location::current()) {              \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Build(Sev, priority, context, site.function_name(), build);      \
    }                                                                                            \
    template <MessageBuilder F>                                                                  \
    static void Name(F&& build, LogContext context,                                              \
                     std::source_location site = std::source_location::current()) {              \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Build(Sev, 0, context, site.function_name(), build);             \
    }                                                                                            \
    template <class... Args>                                                                     \
    static void Name##Format(FormatText format, const Args&... args) {                           \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Format(Sev, 0, {}, format, args...);                             \
    }                                                                                            \
    template <class... Args>                                                                     \
    static void Name##Format(Priority priority, FormatText format, const Args&... args) {        \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Format(Sev, priority, {}, format, args...);                      \
    }                                                                                            \
    template <class... Args>                                                                     \
    static void Name##Format(LogContext context, FormatText format, const Args&... args) {       \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Format(Sev, 0, context, format, args...);                        \
    }                                                                                            \
    template <class... Args>                                                                     \
    static void Name##Format(Priority priority, LogContext context, FormatText format,           \
                             const Args&... args) {                                              \
        if (FilteredLogger::detail::QuickReject(Sev)) return;                                    \
        FilteredLogger::detail::Format(Sev, priority, context, format, args...);                 \
    }

class Log {
public:
    // Info, Warning, Error: (message | builder) [, priority] [, context].
    // InfoFormat, WarningFormat, ErrorFormat: [priority,] [context,] format, args...
    ORVANE_LOG_SEVERITY_FORMS(Info, Severity::Info)
    ORVANE_LOG_SEVERITY_FORMS(Warning, Severity::Warning)
    ORVANE_LOG_SEVERITY_FORMS(Error, Severity::Error)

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

    // The one logger, built on first use (with every registered loader's configuration).
    static FilteredLogger::Logger& Logger();
    static bool IsCreated();       // built and not being built
    static bool IsConstructing();  // loaders are being asked for their configurations
};

#undef ORVANE_LOG_SEVERITY_FORMS

}  // namespace Orvane
