/*
 * Decides which outputs receive a message and keeps the list of configurations that decision rests
 * on. Writers change outputConfigurations_ under writeMutex_, then Publish copies it into a new
 * snapshot, swaps that in, forgets the call-site verdicts and refreshes the severity mask. Filter
 * and CanDisplayLog read a snapshot through ReadGuard, whose reader count tells Publish when
 * replaced snapshots can be freed. Filter checks each configuration's severity mask, then its
 * category rules, and remembers callers that no priority could get through. Loaders feed the same
 * path, through Load or their changed event.
 */
#include "Logger/Logger.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "Logger/CallerName.h"

namespace Orvane::FilteredLogger {

// ---------------------------------------------------------------------------------------------
// Snapshots and their readers
// ---------------------------------------------------------------------------------------------

struct Logger::Snapshot {
    // Shared pointers, so a configuration removed by a writer lives on while a reader still walks
    // an older snapshot.
    std::vector<OutputConfigurationPtr> list;
    OutputConfigurationPtr defaultConfiguration;
};

struct Logger::LoaderEntry {
    std::shared_ptr<ILoggerOutputConfigLoader> loader;
    // Declared after `loader`, so it is destroyed first, while the entry still holds the loader it
    // is connected to.
    ff::Connection changed;
    // Set only when Load returned a configuration; a change event leaves it as it is.
    bool gaveConfig = false;
};

// Marks this thread as reading a snapshot, so that writers keep it alive.
class Logger::ReadGuard {
  public:
    explicit ReadGuard(const Logger& logger) : logger_(logger) {
        // The count must rise before the pointer is loaded. The other way round, Publish could see
        // zero readers between the two steps and delete the snapshot just loaded.
        logger_.readers_.fetch_add(1, std::memory_order_seq_cst);
        snapshot_ = logger_.current_.load(std::memory_order_seq_cst);
    }
    ~ReadGuard() { logger_.readers_.fetch_sub(1, std::memory_order_seq_cst); }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;
    bool IsValid() const { return snapshot_ != nullptr; }
    const Snapshot& snapshot() const { return *snapshot_; }

  private:
    const Logger& logger_;
    const Snapshot* snapshot_;
};

namespace {

constexpr size_t kCallerNameCapacity = 512;

// The categories of one message: every dotted prefix of its caller's name. Looked up on
// first use, without allocation.
class CallerCategories {
  public:
    explicit CallerCategories(const char* function) : function_(function) {}

    // False when no caller name can be found.
    bool Available() {
        if (!looked_) {
            // Set before the lookup, so a caller without a name is looked up once and not again
            // for each configuration.
            looked_ = true;
            name_ = CachedDottedCallerName(function_, fallback_, sizeof fallback_);
        }
        return !name_.empty();
    }

    // Whether `category` is one of the message's categories.
    bool Contains(std::string_view category) const {
        // Needs an earlier call to Available; until then the name is empty and nothing matches.
        // For the name "A.B.C" the category "A.B" matches because a dot follows it, while for
        // "A.Bx.C" the next character is 'x' and it does not.
        if (category.empty() || !name_.starts_with(category)) return false;
        return category.size() == name_.size() || name_[category.size()] == '.';
    }

  private:
    const char* function_;
    bool looked_ = false;
    std::string_view name_;
    // `name_` may point into this buffer, so a copy of the object would still view the buffer of
    // the original.
    char fallback_[kCallerNameCapacity];
};

// Whether `configuration` rejects a message of `severity` from this caller at every
// priority: the verdict a call site may remember.
bool RejectsAtEveryPriority(const OutputConfiguration& configuration, Severity severity,
                            bool autogenerateCategories, CallerCategories& categories) {
    // A severity outside the mask is rejected whatever the caller or priority, so no name lookup
    // is needed.
    if (!Overlaps(severity, configuration.typeFilter)) return true;
    if (configuration.sortedCategories.empty()) return false;
    // Without a caller name the rules cannot apply and Passes lets the message through, so there
    // is no rejection to remember.
    if (!autogenerateCategories || !categories.Available()) return false;
    for (const CategoryConfig& rule : configuration.sortedCategories)
        if (categories.Contains(rule.category)) return !Overlaps(severity, rule.logTypeFilter);
    return false;
}

// Must agree with RejectsAtEveryPriority: whatever that one rejects has to fail here at any
// priority, or a remembered verdict would drop messages that should pass.
bool Passes(const OutputConfiguration* configuration, Priority priority, Severity severity,
            bool autogenerateCategories, CallerCategories& categories) {
    if (!configuration) return true;
    if (!Overlaps(severity, configuration->typeFilter)) return false;
    if (configuration->sortedCategories.empty()) return true;
    if (!autogenerateCategories || !categories.Available()) return true;
    for (const CategoryConfig& rule : configuration->sortedCategories) {
        if (categories.Contains(rule.category)) {
            // The first matching rule decides alone, and the deepest come first. With "A" at
            // minimum 0 and "A.B" at minimum 5, a message of priority 3 from "A.B.C" meets "A.B"
            // and is rejected, although "A" would have let it through.
            return Overlaps(severity, rule.logTypeFilter) && priority >= rule.minimumPriority;
        }
    }
    return true;
}

// Counts name parts: "Orvane.Ads" has one dot and so depth 2.
size_t DepthOf(const std::string& category) {
    return static_cast<size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

Logger::Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders)
    : Logger(nullptr, nullptr) {
    // The delegated constructor has already published the built-in configuration, so messages
    // logged while the loaders run have somewhere to go.
    AddLoaders(std::move(loaders));
}

Logger::Logger(std::atomic<uint8_t>* publishedMask, detail::SiteVerdicts* publishedVerdicts)
    : publishedMask_(publishedMask),
      ownVerdicts_(publishedVerdicts ? nullptr : std::make_unique<detail::SiteVerdicts>()),
      verdicts_(publishedVerdicts ? publishedVerdicts : ownVerdicts_.get()) {
    verdicts_->Forget();
    std::lock_guard lock(writeMutex_);
    // Must be set before Publish, which falls back to it as the default configuration.
    builtInOutputConfiguration_ = ProcessConfig(std::make_shared<DefaultOutputConfig>());
    outputConfigurations_.push_back(builtInOutputConfiguration_);
    Publish();
}

Logger::~Logger() {
    {
        std::lock_guard lock(writeMutex_);
        loaders_.clear();  // disconnects from the loaders' change events
    }
    // Nothing here waits for readers, so no other thread may still be using the logger. The
    // current snapshot is never in `retired_`, so each one is deleted once.
    delete current_.load();
    for (const Snapshot* snapshot : retired_) delete snapshot;
}

void Logger::AddLoaders(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders) {
    for (auto& loader : loaders) AddLoader(loader);
}

void Logger::AddLoader(const std::shared_ptr<ILoggerOutputConfigLoader>& loader) {
    if (!loader) return;
    auto entry = std::make_unique<LoaderEntry>();
    entry->loader = loader;
    // Subscribed before Load is called, so a change raised during or right after Load is not
    // missed.
    entry->changed = loader->SubscribeConfigChangedFrom(
        [this](LoggerConfigPtr added, LoggerConfigPtr old) { OnLoaderConfigChanged(added, old); });
    // Stays valid when `loaders_` grows, because the vector moves the owning pointers and not the
    // entries.
    LoaderEntry* raw = entry.get();
    {
        std::lock_guard lock(writeMutex_);
        loaders_.push_back(std::move(entry));
    }
    // Asked without our lock held: a loader may log, or wait on a thread that logs.
    LoggerConfigPtr config;
    try {
        config = loader->Load();
    } catch (const std::exception& e) {
        // A failed load leaves `config` null. The loader stays subscribed and can still provide a
        // configuration through its changed event.
        std::string what = e.what();
        auto build = [&] { return "A logger configuration loader failed to load: " + what; };
        Write(Severity::Error, DefaultPriority, {}, nullptr, detail::FromBuilder(build));
    }
    std::lock_guard lock(writeMutex_);
    if (config) {
        raw->gaveConfig = true;
        // If the loader already announced this same object during Load, ProcessConfig finds it
        // listed, warns and adds nothing.
        AddLocked(config);
        Publish();
    }
    UpdateAutogenerateFromLoaders(true);
}

void Logger::SetAutogenerateCategories(bool value) {
    // Verdicts from category rules depend on this flag, so they are dropped when it really
    // changes; setting the same value keeps them.
    if (autogenerateCategories_.exchange(value, std::memory_order_seq_cst) != value)
        verdicts_->Forget();
}

// Runs under writeMutex_ and overwrites a value set by hand. One agreeing loader is enough to turn
// categories on. After a load only loaders whose Load gave a configuration count; after a change
// event all of them do.
void Logger::UpdateAutogenerateFromLoaders(bool onlyLoadersWithConfig) {
    if (loaders_.empty()) {
        SetAutogenerateCategories(true);
        return;
    }
    bool any = std::any_of(loaders_.begin(), loaders_.end(), [&](const auto& entry) {
        return (entry->gaveConfig || !onlyLoadersWithConfig) &&
               entry->loader->AutogenerateCategories();
    });
    SetAutogenerateCategories(any);
}

void Logger::OnLoaderConfigChanged(const LoggerConfigPtr& added, const LoggerConfigPtr& old) {
    std::lock_guard lock(writeMutex_);
    // Removal comes first, so a loader may pass the same object as old and new to have its values
    // read again; added first, it would be refused as already loaded.
    if (old) RemoveLocked(old);
    if (added) AddLocked(added);
    Publish();
    UpdateAutogenerateFromLoaders(false);
}

// ---------------------------------------------------------------------------------------------
// Configurations
// ---------------------------------------------------------------------------------------------

std::shared_ptr<OutputConfiguration> Logger::ProcessConfig(const LoggerConfigPtr& config) {
    if (!config) return nullptr;
    // Identity is the address: two separate objects with equal contents are both accepted.
    for (const auto& existing : outputConfigurations_) {
        if (existing->config.get() == config.get()) {
            Write(Severity::Warning, DefaultPriority, {}, nullptr,
                  {"You are trying to load already loaded config."});
            return nullptr;
        }
    }
    auto made = std::make_shared<OutputConfiguration>();
    made->config = config;
    made->typeFilter = config->TypeFilter();
    made->disableBuiltInOutput = config->DisableBuiltInOutput();
    made->outputType = config->OutputType();
    if (!made->outputType || !made->outputType->create) {
        Write(Severity::Error, DefaultPriority, {}, nullptr,
              {"Output config names no output type; it is not added."});
        return nullptr;
    }
    // Configurations naming the same output type share one output. Only listed ones are searched,
    // so once the last user of a type is removed, the next one added gets a newly created output.
    for (const auto& existing : outputConfigurations_) {
        if (existing->outputType == made->outputType) {
            made->output = existing->output;
            break;
        }
    }
    if (!made->output) made->output = made->outputType->create();

    if (const std::vector<CategoryConfig>* categories = config->Categories()) {
        made->sortedCategories = *categories;
    }
    // Deepest names go first so that the most specific rule is met first. The sort must be stable:
    // equal names have equal depth, and the first in the config has to stay ahead of its
    // duplicates.
    std::stable_sort(made->sortedCategories.begin(), made->sortedCategories.end(),
                     [](const CategoryConfig& a, const CategoryConfig& b) {
                         return DepthOf(a.category) > DepthOf(b.category);
                     });

    std::vector<std::string> duplicates;
    std::vector<CategoryConfig> unique;
    for (const CategoryConfig& category : made->sortedCategories) {
        auto sameName = [&](const CategoryConfig& c) { return c.category == category.category; };
        if (std::none_of(unique.begin(), unique.end(), sameName)) {
            // Keeps the first rule of each name. Three rules named "A" leave one in `unique` and
            // put "A" in `duplicates` once, so the warning names it once.
            unique.push_back(category);
        } else if (std::find(duplicates.begin(), duplicates.end(), category.category) ==
                   duplicates.end()) {
            duplicates.push_back(category.category);
        }
    }
    if (!duplicates.empty()) {
        // A reference to the object, so that typeid yields its dynamic class and not the
        // interface.
        const ILoggerOutputConfig& rawConfig = *config;
        auto build = [&] {
            std::string text = "Output config '" + DottedTypeName(typeid(rawConfig)) +
                               "' contains duplicate categories:\n";
            for (const std::string& name : duplicates) text += name + "\n";
            text +=
                "First found category will be used and duplicates will be removed. Remove "
                "duplicates from config to get rid of this warning.";
            return text;
        };
        // The builder reads `duplicates` by reference, which works because Write finishes with it
        // before returning.
        Write(Severity::Warning, DefaultPriority, {}, nullptr, detail::FromBuilder(build));
        made->sortedCategories = std::move(unique);
    }
    return made;
}

void Logger::AddConfig(const LoggerConfigPtr& config) {
    std::lock_guard lock(writeMutex_);
    AddLocked(config);
    Publish();
}

void Logger::RemoveConfig(const LoggerConfigPtr& config) {
    std::lock_guard lock(writeMutex_);
    RemoveLocked(config);
    Publish();
}

void Logger::SwapConfig(const LoggerConfigPtr& added, const LoggerConfigPtr& old) {
    std::lock_guard lock(writeMutex_);
    if (old) RemoveLocked(old);
    if (added) AddLocked(added);
    Publish();
}

// Callers hold writeMutex_ and call Publish afterwards; until then readers keep seeing the old
// list.
void Logger::AddLocked(const LoggerConfigPtr& config) {
    std::shared_ptr<OutputConfiguration> made = ProcessConfig(config);
    if (!made) return;
    // Done only once the new configuration is known to be good, so a refused one cannot take the
    // built-in output away.
    if (made->disableBuiltInOutput) std::erase(outputConfigurations_, builtInOutputConfiguration_);
    outputConfigurations_.push_back(std::move(made));
}

void Logger::RemoveLocked(const LoggerConfigPtr& config) {
    if (!config) return;
    auto found = std::find_if(outputConfigurations_.begin(), outputConfigurations_.end(),
                              [&](const auto& c) { return c->config.get() == config.get(); });
    // An unknown configuration is ignored, and the built-in one cannot be removed this way.
    if (found == outputConfigurations_.end() || *found == builtInOutputConfiguration_) return;
    bool disabledBuiltIn = (*found)->disableBuiltInOutput;
    outputConfigurations_.erase(found);
    bool stillDisabled = std::any_of(outputConfigurations_.begin(), outputConfigurations_.end(),
                                     [](const auto& c) { return c->disableBuiltInOutput; });
    bool builtInListed = std::find(outputConfigurations_.begin(), outputConfigurations_.end(),
                                   builtInOutputConfiguration_) != outputConfigurations_.end();
    // The built-in output returns only when the last configuration that disabled it goes. With two
    // such configurations, removing one changes nothing more; removing the second appends the
    // built-in one at the end of the list.
    if (disabledBuiltIn && !stillDisabled && !builtInListed) {
        outputConfigurations_.push_back(builtInOutputConfiguration_);
    }
}

// Needs writeMutex_ held. Every change to the list has to end here, since readers see only what
// was published.
void Logger::Publish() {
    auto* snapshot = new Snapshot();
    uint8_t mask = 0;
    for (const auto& configuration : outputConfigurations_) {
        snapshot->list.push_back(configuration);
        mask |= static_cast<uint8_t>(configuration->typeFilter);
        // The default is the first configuration that disables the built-in output, in list order;
        // without one it is the built-in configuration.
        if (!snapshot->defaultConfiguration && configuration->disableBuiltInOutput) {
            snapshot->defaultConfiguration = configuration;
        }
    }
    if (!snapshot->defaultConfiguration)
        snapshot->defaultConfiguration = builtInOutputConfiguration_;

    const Snapshot* old = current_.exchange(snapshot, std::memory_order_seq_cst);
    verdicts_->Forget();  // after the exchange: a verdict of the old snapshot cannot stay
    // The union of all masks, so a severity is turned away early only if no configuration wants
    // it. Filter still checks each configuration's own mask.
    passMask_.store(mask, std::memory_order_relaxed);
    if (publishedMask_) publishedMask_->store(mask, std::memory_order_relaxed);
    if (old) retired_.push_back(old);
    // A reader that starts after the exchange sees the new snapshot, so with no reader at this
    // point nobody can hold a retired one.
    if (readers_.load(std::memory_order_seq_cst) == 0) {
        // With a reader active the retired snapshots simply wait for a later Publish or the
        // destructor.
        for (const Snapshot* retired : retired_) delete retired;
        retired_.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Writing and queries
// ---------------------------------------------------------------------------------------------

void Logger::Filter(Severity severity, Priority priority, const LogContext& context,
                    const char* function, const detail::MessageSource& source) {
    // Read before the snapshot, so that a verdict on an old snapshot is not kept.
    const uint64_t generation = verdicts_->Generation();
    ReadGuard guard(*this);
    if (!guard.IsValid()) return;  // only while the built-in configuration is being made
    CallerCategories categories(function);
    // Read once, so that every configuration and the verdict below are judged with the same
    // setting.
    bool autogenerate = AutogenerateCategories();
    std::string built;
    std::string_view text = source.plain;
    bool taken = false;
    for (const OutputConfigurationPtr& configuration : guard.snapshot().list) {
        if (!Passes(configuration.get(), priority, severity, autogenerate, categories)) continue;
        taken = true;
        // Built for each output that takes it: a builder may answer per output.
        if (source.produce) {
            // Clearing keeps the capacity for the next output. `text` must be set again after each
            // build, since appending may move the buffer it views.
            built.clear();
            source.produce(source.self, built);
            text = built;
        }
        if (context.IsSet()) {
            configuration->output->Log(text, priority, severity, context);
        } else {
            configuration->output->Log(text, priority, severity);
        }
    }
    // A verdict is keyed by the caller, so a message without one cannot be remembered, and one
    // that was taken must not be.
    if (taken || !function) return;
    const auto& list = guard.snapshot().list;
    // Being rejected now is not enough. Under a rule with minimum 5 a message of priority 3 fails,
    // but one of priority 7 from the same function would pass, so no verdict is stored.
    if (std::all_of(list.begin(), list.end(), [&](const OutputConfigurationPtr& configuration) {
            return RejectsAtEveryPriority(*configuration, severity, autogenerate, categories);
        }))
        verdicts_->RememberRejected(function, severity, generation);
}

bool Logger::CanDisplayLog(Priority priority, Severity severity, std::source_location site) {
    ReadGuard guard(*this);
    CallerCategories categories(site.function_name());
    return Passes(guard.snapshot().defaultConfiguration.get(), priority, severity,
                  AutogenerateCategories(), categories);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig& config, Priority priority, Severity severity,
                           std::source_location site) {
    ReadGuard guard(*this);
    CallerCategories categories(site.function_name());
    for (const OutputConfigurationPtr& configuration : guard.snapshot().list) {
        // Compares addresses, so an equal copy of an added config is not found and the answer is
        // true.
        if (configuration->config.get() == &config) {
            return Passes(configuration.get(), priority, severity, AutogenerateCategories(),
                          categories);
        }
    }
    return true;
}

std::vector<OutputConfigurationPtr> Logger::OutputConfigurations() const {
    ReadGuard guard(*this);
    // The copy shares ownership of the configurations, so the result stays usable after the guard
    // is gone and the snapshot is freed.
    return guard.snapshot().list;
}

OutputConfigurationPtr Logger::DefaultOutputConfiguration() const {
    ReadGuard guard(*this);
    return guard.snapshot().defaultConfiguration;
}

OutputConfigurationPtr Logger::BuiltInOutputConfiguration() const {
    // Unlike the two getters above, this reads writer state and may wait for a writer.
    std::lock_guard lock(writeMutex_);
    return builtInOutputConfiguration_;
}

}  // namespace Orvane::FilteredLogger
