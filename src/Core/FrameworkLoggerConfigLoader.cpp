#include "Core/FrameworkLoggerConfigLoader.h"

#include <string>

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

void WarnField(const std::string& field, const std::string& expected) {
    Log::WarningFormat(
        "Framework configuration node '{0}': field '{1}' must be {2}; its default is used.",
        FrameworkLoggerConfigLoader::ConfigKey, field, expected);
}

Severity ParseSeverity(const nlohmann::json& value, const std::string& field, Severity fallback) {
    const std::string expected = "a list of \"Info\", \"Warning\", \"Error\", or a number 0-7";
    if (value.is_number_unsigned() && value.get<unsigned>() <= 7) {
        return static_cast<Severity>(value.get<unsigned>());
    }
    auto single = [](const std::string& name, Severity& out) {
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
    };
    Severity mask = Severity::None;
    if (value.is_string()) {
        if (single(value.get<std::string>(), mask)) return mask;
    } else if (value.is_array()) {
        bool valid = true;
        for (const auto& item : value) {
            Severity one;
            if (!item.is_string() || !single(item.get<std::string>(), one)) {
                valid = false;
                break;
            }
            mask = mask | one;
        }
        if (valid) return mask;
    }
    WarnField(field, expected);
    return fallback;
}

bool ParseBool(const nlohmann::json& node, const char* field, bool fallback) {
    auto found = node.find(field);
    if (found == node.end()) return fallback;
    if (found->is_boolean()) return found->get<bool>();
    WarnField(field, "true or false");
    return fallback;
}

CategoryConfig ParseCategory(const nlohmann::json& item, size_t index) {
    CategoryConfig category;
    std::string prefix = "categories[" + std::to_string(index) + "].";
    if (auto name = item.find("category"); name != item.end() && name->is_string()) {
        category.category = name->get<std::string>();
    } else {
        WarnField(prefix + "category", "a dotted name");
    }
    if (auto filter = item.find("logTypeFilter"); filter != item.end()) {
        category.logTypeFilter = ParseSeverity(*filter, prefix + "logTypeFilter", Severity::All);
    }
    if (auto priority = item.find("minimumPriority"); priority != item.end()) {
        if (priority->is_number_unsigned() && priority->get<uint64_t>() <= UINT32_MAX) {
            category.minimumPriority = priority->get<Priority>();
        } else {
            WarnField(prefix + "minimumPriority", "a whole number from 0 to 4294967295");
        }
    }
    category.readOnlyCategory = item.value("readOnlyCategory", false);
    return category;
}

}  // namespace

FrameworkLoggerConfigLoader::FrameworkLoggerConfigLoader()
    : configChanged_(FrameworkConfig::SubscribeChanged([this] { OnFrameworkConfigChanged(); })) {}

bool FrameworkLoggerConfigLoader::AutogenerateCategories() const {
    std::lock_guard lock(mutex_);
    return autogenerateCategories_;
}

std::shared_ptr<OutputConfig> FrameworkLoggerConfigLoader::ParseNode(const nlohmann::json* node) {
    if (!node) return nullptr;
    if (!node->is_object()) {
        Log::WarningFormat("Framework configuration node '{0}' must be an object; it is ignored.",
                           ConfigKey);
        return nullptr;
    }
    auto config = std::make_shared<OutputConfig>();
    if (auto output = node->find("output"); output != node->end()) {
        std::string name = output->is_string() ? output->get<std::string>() : "";
        if (name == "EngineLog") {
            config->outputType = OutputProviderType::Of<EngineLogOutput>();
        } else if (name == "Console") {
            config->outputType = OutputProviderType::Of<ConsoleOutput>();
        } else {
            WarnField("output", "\"EngineLog\" or \"Console\"");
        }
    }
    if (auto filter = node->find("typeFilter"); filter != node->end()) {
        config->typeFilter = ParseSeverity(*filter, "typeFilter", Severity::All);
    }
    config->disableBuiltInOutput = ParseBool(*node, "disableBuiltInOutput", false);
    if (auto categories = node->find("categories"); categories != node->end()) {
        if (categories->is_array()) {
            for (size_t i = 0; i < categories->size(); ++i) {
                if ((*categories)[i].is_object()) {
                    config->categories.push_back(ParseCategory((*categories)[i], i));
                } else {
                    WarnField("categories[" + std::to_string(i) + "]", "an object");
                }
            }
        } else {
            WarnField("categories", "a list");
        }
    }
    return config;
}

LoggerConfigPtr FrameworkLoggerConfigLoader::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    LoggerConfigPtr config = ParseNode(node.get());
    bool autogenerate =
        node && node->is_object() ? ParseBool(*node, "autogenerateCategories", true) : true;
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
        bool same = node == node_ || (node && node_ && *node == *node_);
        if (same) return;  // another node changed: keep ours
    }
    LoggerConfigPtr next = ParseNode(node.get());
    bool autogenerate =
        node && node->is_object() ? ParseBool(*node, "autogenerateCategories", true) : true;
    LoggerConfigPtr old;
    {
        std::lock_guard lock(mutex_);
        node_ = node;
        old = std::exchange(current_, next);
        autogenerateCategories_ = autogenerate;
    }
    RaiseConfigChangedFrom(next, old);
}

}  // namespace Orvane
