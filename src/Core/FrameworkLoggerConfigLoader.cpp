/*
 * Turns the configuration node under ConfigKey into the logger's OutputConfig and follows later
 * changes to it. Load parses the node and remembers it with its result; from then on a
 * configuration change is parsed and raised only if this node differs from the remembered one. The
 * mutex guards the remembered node, result and flags, and is not held while parsing, logging or
 * raising the change.
 */
#include "Core/FrameworkLoggerConfigLoader.h"

#include <string>

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

using ff::data::Field;

constexpr const char* kSeverityExpected =
    "a list of \"Info\", \"Warning\", \"Error\", or a number 0-7";

// Matches the exact spelling and leaves `out` untouched when the name is unknown.
bool SeverityNamed(std::string_view name, Severity& out) {
    if (name == "Info")
        out = Severity::Info;
    else if (name == "Warning")
        out = Severity::Warning;
    else if (name == "Error")
        out = Severity::Error;
    else if (name == "All")
        out = Severity::All;
    else if (name == "None")
        out = Severity::None;
    else
        return false;
    return true;
}

// A mask number, one severity's name, or a list of names.
Severity ReadSeverity(Field field, Severity fallback) {
    const ff::data::Value* value = field.value();
    // A field without a value takes the fallback and reports no fault here.
    if (!value) return fallback;
    if (value->IsNumber()) {
        const auto mask = value->AsWholeNumber();
        // 3 is taken as a mask; 8 or -1 falls through to the error at the end and gives the
        // fallback.
        if (mask && *mask >= 0 && *mask <= 7) return static_cast<Severity>(*mask);
    }
    Severity mask = Severity::None;
    if (value->IsString() && SeverityNamed(value->AsString(), mask)) return mask;
    if (value->IsArray()) {
        bool valid = true;
        for (const ff::data::Value& item : value->Items()) {
            Severity one;
            // After the first unknown name the && skips the other items, so `one` is read only
            // once it has been set. ["Warning", "Error"] gives both bits, an empty list gives
            // None, and ["Warning", "Loud"] is rejected as a whole.
            valid = valid && SeverityNamed(item.AsString(), one);
            if (valid) mask = mask | one;
        }
        if (valid) return mask;
    }
    field.FailExpecting(kSeverityExpected);
    return fallback;
}

CategoryConfig ReadCategory(Field item) {
    CategoryConfig category;
    category.category = item["category"].String();
    category.logTypeFilter = ReadSeverity(item["logTypeFilter"], Severity::All);
    // The default is the value CategoryConfig starts with; the upper bound is the largest unsigned
    // 32-bit number.
    category.minimumPriority = static_cast<Priority>(
        item["minimumPriority"].Int64(category.minimumPriority, {0, 4294967295.0}));
    category.readOnlyCategory = item["readOnlyCategory"].Bool(false);
    return category;
}

}  // namespace

// configChanged_ is declared last, so the mutex and the other members exist before a change can
// arrive, and it is the first to be destroyed.
FrameworkLoggerConfigLoader::FrameworkLoggerConfigLoader()
    : configChanged_(FrameworkConfig::SubscribeChanged([this] { OnFrameworkConfigChanged(); })) {}

bool FrameworkLoggerConfigLoader::AutogenerateCategories() const {
    std::lock_guard lock(mutex_);
    return autogenerateCategories_;
}

std::shared_ptr<OutputConfig> FrameworkLoggerConfigLoader::ParseNode(const ff::data::Document* node,
                                                                     bool* autogenerateCategories) {
    // Set ahead of the null check, so a caller gets true even without a node.
    if (autogenerateCategories) *autogenerateCategories = true;
    if (!node) return nullptr;
    ff::data::Reader reader(*node);
    const Field root = reader.Root();
    std::shared_ptr<OutputConfig> config;
    // A root that is not an object leaves `config` null, the same answer as for no node.
    if (root.ExpectObject()) {
        config = std::make_shared<OutputConfig>();
        enum class Output { Unset, EngineLog, Console };
        switch (root["output"].Enum<Output>(
            {{"EngineLog", Output::EngineLog}, {"Console", Output::Console}}, Output::Unset)) {
            case Output::EngineLog:
                config->outputType = OutputProviderType::Of<EngineLogOutput>();
                break;
            case Output::Console:
                config->outputType = OutputProviderType::Of<ConsoleOutput>();
                break;
            // outputType keeps what OutputConfig starts with.
            case Output::Unset:
                break;
        }
        config->typeFilter = ReadSeverity(root["typeFilter"], config->typeFilter);
        config->disableBuiltInOutput = root["disableBuiltInOutput"].Bool(false);
        for (Field item : root["categories"].OptionalItems())
            if (item.ExpectObject()) config->categories.push_back(ReadCategory(item));
        if (autogenerateCategories)
            *autogenerateCategories = root["autogenerateCategories"].Bool(true);
    }
    // Done last, because the reader gathers its errors while the fields are read.
    for (const ff::data::Error& error : reader.errors())
        Log::Warning("Framework configuration: " + error.ToString() + "; its default is used.");
    return config;
}

LoggerConfigPtr FrameworkLoggerConfigLoader::Load() {
    // This call may load the default file and so run OnFrameworkConfigChanged on this thread,
    // which locks mutex_; it must come before the lock below.
    auto node = FrameworkConfig::GetNode(ConfigKey);
    bool autogenerate = true;
    LoggerConfigPtr config = ParseNode(node.get(), &autogenerate);
    std::lock_guard lock(mutex_);
    node_ = node;
    current_ = config;
    autogenerateCategories_ = autogenerate;
    loaded_ = true;
    return config;
}

void FrameworkLoggerConfigLoader::OnFrameworkConfigChanged() {
    {
        std::lock_guard lock(mutex_);
        if (!loaded_) return;  // the first load is still being answered
    }
    auto node = FrameworkConfig::GetNode(ConfigKey);
    {
        std::lock_guard lock(mutex_);
        // A reload makes new document objects for all nodes, so different pointers are also
        // compared by content. Two nulls count as the same.
        bool same = node == node_ || (node && node_ && node->root == node_->root);
        if (same) return;  // another node changed: keep ours
    }
    bool autogenerate = true;
    LoggerConfigPtr next = ParseNode(node.get(), &autogenerate);
    LoggerConfigPtr old;
    {
        std::lock_guard lock(mutex_);
        node_ = node;
        old = std::exchange(current_, next);
        autogenerateCategories_ = autogenerate;
    }
    // Raised after unlocking, so a handler can call AutogenerateCategories, which takes the mutex,
    // and gets the new flag. `next` is null when the node was removed.
    RaiseConfigChangedFrom(next, old);
}

}  // namespace Orvane
