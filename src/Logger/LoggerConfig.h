#pragma once
// Output configurations (an output plus its filters) and the loaders that provide them.
//
// Loaders live in the framework modules. Each loader class registers itself with
// `RegisterLoaderType` (or ORVANE_REGISTER_LOGGER_CONFIG_LOADER in a .cpp that the module
// links in anyway: a static library drops a file that nothing refers to).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Logger/LoggerOutput.h"
#include "Logger/Severity.h"
#include "Platform/Engine/Event.h"

namespace Orvane {

// A rule for the messages of one dotted category and everything below it.
struct CategoryConfig {
    std::string category;                    // dotted name, e.g. "Orvane.Ads"
    Severity logTypeFilter = Severity::All;  // severities that pass under this rule
    Priority minimumPriority = 0;            // messages below it are rejected under this rule
    bool readOnlyCategory = false;           // for configuration tools; the logger ignores it

    static Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
    // Missing entries count as false.
    static Severity EvaluateSeverityFilter(const std::vector<bool>& severityStates);
};

// Read once, when the configuration is added: later changes to the object need a remove and
// add (or a loader swap) to take effect. Identity is the object's address.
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
struct OutputConfig : ILoggerOutputConfig {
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

// The built-in configuration: everything to the engine's log.
struct DefaultOutputConfig final : OutputConfig {};

// May swap its configuration at any time, from any thread, by raising the changed event
// with (new, old); either may be null.
class ILoggerOutputConfigLoader {
  public:
    using ChangedListener = std::function<void(LoggerConfigPtr newConfig, LoggerConfigPtr old)>;
    virtual ~ILoggerOutputConfigLoader() = default;
    // The `LoggerOutputConfigChangedFrom` event; the connection removes the listener.
    [[nodiscard]] virtual ff::Connection SubscribeConfigChangedFrom(ChangedListener listener) = 0;
    virtual bool AutogenerateCategories() const = 0;
    virtual LoggerConfigPtr Load() = 0;  // null = this loader has nothing to add
};

// Keeps the listeners of the changed event; thread-safe.
class LoggerOutputConfigLoaderBase : public ILoggerOutputConfigLoader {
  public:
    LoggerOutputConfigLoaderBase();
    [[nodiscard]] ff::Connection SubscribeConfigChangedFrom(ChangedListener listener) override;

  protected:
    // Calls the listeners on this thread, outside any lock of ours.
    void RaiseConfigChangedFrom(const LoggerConfigPtr& newConfig, const LoggerConfigPtr& old);

  private:
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
};

using LoaderFactory = std::function<std::shared_ptr<ILoggerOutputConfigLoader>()>;

namespace FilteredLogger {

// Registers a loader class. Before the facade's logger exists, the loader is made when the
// logger is built; afterwards it is made and asked for its configuration at once.
// Thread-safe.
void RegisterLoaderType(LoaderFactory factory);

}  // namespace FilteredLogger

}  // namespace Orvane

#define ORVANE_REGISTER_LOGGER_CONFIG_LOADER(Type)                                                 \
    [[maybe_unused]] static const bool orvaneLoggerLoaderRegistered_##Type = [] {                  \
        ::Orvane::FilteredLogger::RegisterLoaderType([] {                                          \
            return std::shared_ptr<::Orvane::ILoggerOutputConfigLoader>(std::make_shared<Type>()); \
        });                                                                                        \
        return true;                                                                               \
    }()
