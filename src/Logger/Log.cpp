/*
 * Builds the facade's logger on first use and joins it with the loader factories registered before
 * or after that moment. Early factories wait in a registry until CreateLogger takes them; later
 * ones are turned into loaders at once by RegisterLoaderType. An atomic state picks the one thread
 * that builds, and other threads wait only until the logger's pointer is published, not until the
 * loaders are added. The display checks and configuration calls forward to that logger, while
 * IsCreated and IsConstructing only read the state.
 */
#include "Logger/Log.h"

#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvane {
namespace FilteredLogger {
namespace detail {
std::atomic<uint8_t> facadePassMask{0xFF};
// constinit guarantees initialisation before any dynamic initialiser runs, so code that logs that
// early finds a valid object.
constinit SiteVerdicts facadeVerdicts;
std::atomic<Logger*> facadeLogger{nullptr};
}  // namespace detail

namespace {

enum class State { None, Constructing, Created };

std::atomic<State> facadeState{State::None};

struct LoaderRegistry {
    std::mutex mutex;
    std::vector<LoaderFactory> factories;
    Logger* consumer = nullptr;  // the facade's logger, once it has taken the factories
};

LoaderRegistry& Registry() {
    static LoaderRegistry* registry = new LoaderRegistry();  // used by static initialisers
    return *registry;
}

// An empty factory and one that throws a std::exception both give null; the exception is also
// logged to `logger`.
std::shared_ptr<ILoggerOutputConfigLoader> MakeLoader(Logger& logger,
                                                      const LoaderFactory& factory) {
    try {
        return factory ? factory() : nullptr;
    } catch (const std::exception& e) {
        std::string what = e.what();
        logger.Log(Severity::Error, Logger::DefaultPriority,
                   [&] { return "Could not create a logger configuration loader: " + what; });
        return nullptr;
    }
}

// Hands the registered factories to `logger`; later registrations go straight to it.
std::vector<LoaderFactory> TakeRegisteredFactories(Logger* logger) {
    LoaderRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Setting the consumer and taking the list under one lock means a concurrent registration
    // either lands in the returned list or sees the consumer; none is lost or handled twice.
    registry.consumer = logger;
    return std::move(registry.factories);
}

}  // namespace

void RegisterLoaderType(LoaderFactory factory) {
    LoaderRegistry& registry = Registry();
    Logger* consumer = nullptr;
    {
        std::lock_guard lock(registry.mutex);
        consumer = registry.consumer;
        if (!consumer) {
            registry.factories.push_back(std::move(factory));
            return;
        }
    }
    // Runs after the lock is released, so a factory that itself registers a loader does not lock
    // the mutex a second time.
    consumer->AddLoader(MakeLoader(*consumer, factory));
}

void detail::FacadeWrite(Severity severity, Priority priority, const LogContext& context,
                         const char* function, const MessageSource& source) {
    // Goes through Log::Logger() rather than facadeLogger, because the first message may arrive
    // before a logger exists and this call then builds it.
    Log::Logger().Filter(severity, priority, context, function, source);
}

}  // namespace FilteredLogger

using FilteredLogger::facadeState;
using FilteredLogger::State;
using FilteredLogger::detail::facadeLogger;

FilteredLogger::Logger& Log::CreateLogger() {
    State expected = State::None;
    if (facadeState.compare_exchange_strong(expected, State::Constructing)) {
        // Published before the loaders are asked, so that a loader that logs inside its own
        // Load (or a thread that logs meanwhile) reaches a logger that exists.
        auto* logger = new FilteredLogger::Logger(&FilteredLogger::detail::facadePassMask,
                                                  &FilteredLogger::detail::facadeVerdicts);
        // The release store pairs with the acquire loads in Logger() and in the loop below:
        // whoever sees the pointer also sees the constructed logger.
        facadeLogger.store(logger, std::memory_order_release);
        std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders;
        for (auto& factory : FilteredLogger::TakeRegisteredFactories(logger)) {
            if (auto loader = FilteredLogger::MakeLoader(*logger, factory)) {
                loaders.push_back(std::move(loader));
            }
        }
        logger->AddLoaders(std::move(loaders));
        // Stored last, so IsCreated() stays false until AddLoaders has returned, although the
        // logger can already be used.
        facadeState.store(State::Created, std::memory_order_release);
        return *logger;
    }
    // Another thread is making the built-in configuration: a moment without user code.
    FilteredLogger::Logger* logger = nullptr;
    while (!(logger = facadeLogger.load(std::memory_order_acquire))) std::this_thread::yield();
    return *logger;
}

bool Log::IsCreated() {
    return facadeState.load(std::memory_order_acquire) == State::Created;
}

bool Log::IsConstructing() {
    return facadeState.load(std::memory_order_acquire) == State::Constructing;
}

// `site` is handed on so that the categories come from the original caller and not from this
// function.
bool Log::CanDisplayLog(Severity severity, std::source_location site) {
    return Logger().CanDisplayLog(FilteredLogger::Logger::DefaultPriority, severity, site);
}

bool Log::CanDisplayLog(Priority priority, Severity severity, std::source_location site) {
    return Logger().CanDisplayLog(priority, severity, site);
}

bool Log::CanDisplayLog(const ILoggerOutputConfig& config, Severity severity,
                        std::source_location site) {
    return Logger().CanDisplayLog(config, FilteredLogger::Logger::DefaultPriority, severity, site);
}

bool Log::CanDisplayLog(const ILoggerOutputConfig& config, Priority priority, Severity severity,
                        std::source_location site) {
    return Logger().CanDisplayLog(config, priority, severity, site);
}

void Log::AddConfig(const LoggerConfigPtr& config) {
    Logger().AddConfig(config);
}
void Log::RemoveConfig(const LoggerConfigPtr& config) {
    Logger().RemoveConfig(config);
}
bool Log::AutogenerateCategories() {
    return Logger().AutogenerateCategories();
}
void Log::SetAutogenerateCategories(bool value) {
    Logger().SetAutogenerateCategories(value);
}

}  // namespace Orvane
