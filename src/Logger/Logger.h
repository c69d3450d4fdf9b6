#pragma once
// Orvane::FilteredLogger::Logger: keeps the output configurations and filters messages.
//
// Sections: message forms / output configurations / Logger.
//
// A message's categories are the dotted prefixes of its caller's name,
// "Namespace.Class.Method", taken from the call site (std::source_location) and worked out
// only when a configuration with category rules needs them.
//
// Thread-safety: any thread may log while configurations are added, removed or swapped by a
// loader. Writers serialise on a lock and publish an immutable snapshot; readers take no
// lock. A message rejected by every configuration's severity mask costs one relaxed atomic
// load: nothing is formatted, built or allocated. A message rejected by category rules
// costs a filter pass the first time; its call site then remembers the verdict until the
// configuration changes, and later messages from it cost one table read.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "Logger/LoggerConfig.h"
#include "Logger/LoggerOutput.h"
#include "Logger/MessageFormat.h"
#include "Logger/Severity.h"
#include "Logger/SiteVerdicts.h"

namespace Orvane {

class Log;

// ---------------------------------------------------------------------------------------------
// Message forms
// ---------------------------------------------------------------------------------------------

// A message text together with the function that wrote it. Made implicitly from any string;
// the default argument records the caller.
struct LogText {
    template <class S>
    requires std::convertible_to<const S&, std::string_view> LogText(
        const S& message, std::source_location site = std::source_location::current())
        : text(message), function(site.function_name()) {}
    std::string_view text;
    const char* function;
};

// A composite format ("{0} of {1}") together with the function that wrote it.
struct FormatText {
    template <class S>
    requires std::convertible_to<const S&, std::string_view> FormatText(
        const S& text, std::source_location site = std::source_location::current())
        : format(text), function(site.function_name()) {}
    std::string_view format;
    const char* function;
};

// A function that returns the message text; called only when some output takes the message.
template <class F>
concept MessageBuilder = std::invocable<F&> && !std::convertible_to<const F&, std::string_view>;

namespace FilteredLogger {

namespace detail {

// Produces the message text on demand, once for each output that takes the message.
struct MessageSource {
    std::string_view plain;  // used when produce is null
    void (*produce)(const void* self, std::string& out) = nullptr;
    const void* self = nullptr;
};

// The facade's way in (Log.h).
void FacadeWrite(Severity severity, Priority priority, const LogContext& context,
                 const char* function, const MessageSource& source);

template <class F>
MessageSource FromBuilder(F& build) {
    MessageSource source;
    source.self = &build;
    source.produce = [](const void* self, std::string& out) {
        auto& f = *static_cast<F*>(const_cast<void*>(self));
        out.append(std::string_view(f()));
    };
    return source;
}

template <size_t N>
struct PackedFormat {
    std::string_view format;
    FormatArg args[N > 0 ? N : 1];
};

template <size_t N>
MessageSource FromFormat(const PackedFormat<N>& packed) {
    MessageSource source;
    source.self = &packed;
    source.produce = [](const void* self, std::string& out) {
        auto& p = *static_cast<const PackedFormat<N>*>(self);
        AppendFormatted(out, p.format, p.args, N);
    };
    return source;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Output configurations
// ---------------------------------------------------------------------------------------------

// What the logger made of one added config; immutable once published.
struct OutputConfiguration {
    LoggerConfigPtr config;
    std::shared_ptr<ILoggerOutput> output;         // shared with configs that name the same type
    std::vector<CategoryConfig> sortedCategories;  // deepest names first, no duplicate names
    // Copied from the config when it was added.
    Severity typeFilter = Severity::All;
    bool disableBuiltInOutput = false;
    const OutputProviderType* outputType = nullptr;
};
using OutputConfigurationPtr = std::shared_ptr<const OutputConfiguration>;

// ---------------------------------------------------------------------------------------------
// Logger
// ---------------------------------------------------------------------------------------------

class Logger {
  public:
    static constexpr Priority DefaultPriority = 0;
    static constexpr const char* logClassName = "Orvane.Log";
    static constexpr const char* loggerClassName = "Orvane.FilteredLogger.Logger";

    // With the built-in configuration, then each loader's configuration in turn.
    explicit Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders = {});
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Log(Severity severity, Priority priority, LogText message) {
        if (Rejects(severity, message.function)) return;
        Write(severity, priority, {}, message.function, {message.text});
    }
    void Log(Severity severity, Priority priority, LogText message, const LogContext& context) {
        if (Rejects(severity, message.function)) return;
        Write(severity, priority, context, message.function, {message.text});
    }
    template <MessageBuilder F>
    void Log(Severity severity, Priority priority, F&& build, const LogContext& context = {},
             std::source_location site = std::source_location::current()) {
        if (Rejects(severity, site.function_name())) return;
        Write(severity, priority, context, site.function_name(), detail::FromBuilder(build));
    }
    template <class... Args>
    void LogFormat(Severity severity, Priority priority, const LogContext& context,
                   FormatText format, const Args&... args) {
        if (Rejects(severity, format.function)) return;
        const detail::PackedFormat<sizeof...(Args)> packed{format.format, {FormatArg::Of(args)...}};
        Write(severity, priority, context, format.function, detail::FromFormat(packed));
    }
    template <class... Args>
    void LogFormat(Severity severity, Priority priority, FormatText format, const Args&... args) {
        LogFormat(severity, priority, LogContext{}, format, args...);
    }

    // The slow path behind every form: filters, and builds the text for each output that
    // takes the message (never when none does).
    // `function` is the caller's signature and must live for the whole run (a
    // source_location's function_name(), or a literal); null means no known caller.
    void Write(Severity severity, Priority priority, const LogContext& context,
               const char* function, const detail::MessageSource& source) {
        // Inline: a call site that category rules reject costs this read and no call.
        if (function && verdicts_->Rejects(function, severity)) return;
        Filter(severity, priority, context, function, source);
    }

    // True when no configuration's severity mask lets `severity` through. Lock-free.
    [[nodiscard]] bool Rejects(Severity severity) const {
        return (passMask_.load(std::memory_order_relaxed) & static_cast<uint8_t>(severity)) == 0;
    }
    // The same, or when the call site is known to be rejected by category rules. Lock-free.
    [[nodiscard]] bool Rejects(Severity severity, const char* function) const {
        return Rejects(severity) || verdicts_->Rejects(function, severity);
    }

    // For the default configuration, or for the one made from `config` (true when none was).
    [[nodiscard]] bool CanDisplayLog(Priority priority, Severity severity,
                                     std::source_location site = std::source_location::current());
    [[nodiscard]] bool CanDisplayLog(const ILoggerOutputConfig& config, Priority priority,
                                     Severity severity,
                                     std::source_location site = std::source_location::current());

    void AddConfig(const LoggerConfigPtr& config);
    void RemoveConfig(const LoggerConfigPtr& config);
    // Removes `old` and adds `added` in one step: no thread sees the state in between.
    void SwapConfig(const LoggerConfigPtr& added, const LoggerConfigPtr& old);

    // Listens to the loader, asks it for its configuration and adds that.
    void AddLoader(const std::shared_ptr<ILoggerOutputConfigLoader>& loader);

    [[nodiscard]] bool AutogenerateCategories() const {
        return autogenerateCategories_.load(std::memory_order_relaxed);
    }
    void SetAutogenerateCategories(bool value);

    // The current configurations, in order (a snapshot; thread-safe).
    [[nodiscard]] std::vector<OutputConfigurationPtr> OutputConfigurations() const;
    [[nodiscard]] OutputConfigurationPtr DefaultOutputConfiguration() const;
    [[nodiscard]] OutputConfigurationPtr BuiltInOutputConfiguration() const;

  private:
    friend class Orvane::Log;
    // The facade checked the call site's verdict already.
    friend void detail::FacadeWrite(Severity, Priority, const LogContext&, const char*,
                                    const detail::MessageSource&);
    struct Snapshot;
    struct LoaderEntry;
    class ReadGuard;

    // The facade's logger also publishes its mask and its call-site verdicts where the
    // facade's inline check reads them.
    Logger(std::atomic<uint8_t>* publishedMask, detail::SiteVerdicts* publishedVerdicts);
    void AddLoaders(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders);
    void Filter(Severity severity, Priority priority, const LogContext& context,
                const char* function, const detail::MessageSource& source);

    std::shared_ptr<OutputConfiguration> ProcessConfig(const LoggerConfigPtr& config);
    void AddLocked(const LoggerConfigPtr& config);
    void RemoveLocked(const LoggerConfigPtr& config);
    void Publish();
    void UpdateAutogenerateFromLoaders(bool onlyLoadersWithConfig);
    void OnLoaderConfigChanged(const LoggerConfigPtr& added, const LoggerConfigPtr& old);

    std::atomic<uint8_t> passMask_{0xFF};
    std::atomic<uint8_t>* publishedMask_ = nullptr;
    std::unique_ptr<detail::SiteVerdicts> ownVerdicts_;
    detail::SiteVerdicts* verdicts_ = nullptr;  // own, or the facade's
    std::atomic<bool> autogenerateCategories_{true};

    // Readers: the published snapshot and how many are reading one.
    std::atomic<const Snapshot*> current_{nullptr};
    mutable std::atomic<int> readers_{0};

    // Writers, under writeMutex_ (recursive: a loader may raise its change inside Load).
    mutable std::recursive_mutex writeMutex_;
    std::vector<std::shared_ptr<OutputConfiguration>> outputConfigurations_;
    std::shared_ptr<OutputConfiguration> builtInOutputConfiguration_;
    std::vector<std::unique_ptr<LoaderEntry>> loaders_;
    std::vector<const Snapshot*> retired_;  // freed once no reader can still hold them
};

}  // namespace FilteredLogger
}  // namespace Orvane
