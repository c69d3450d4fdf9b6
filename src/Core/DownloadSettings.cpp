#include "Core/DownloadSettings.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

template <class T>
void Read(const nlohmann::json& node, const char* field, T& value) {
    auto it = node.find(field);
    if (it == node.end()) return;
    bool fits = std::is_same_v<T, bool> ? it->is_boolean() : it->is_number_integer();
    if (!fits) {
        Log::WarningFormat("{0}.{1} has the wrong type; the default {2} is used.",
                           DownloadSettings::ConfigKey, field, std::to_string(value));
        return;
    }
    value = it->get<T>();
}

}  // namespace

DownloadSettings DownloadSettings::Current() {
    DownloadSettings settings;
    auto node = FrameworkConfig::GetNode(ConfigKey);
    if (!node || !node->is_object()) return settings;
    Read(*node, "maxConcurrentTransfers", settings.maxConcurrentTransfers);
    Read(*node, "maxRedirects", settings.maxRedirects);
    Read(*node, "maxFileBytes", settings.maxFileBytes);
    Read(*node, "stallTimeout", settings.stallTimeout);
    Read(*node, "logProgress", settings.logProgress);
    if (settings.maxConcurrentTransfers < 1) settings.maxConcurrentTransfers = 1;
    return settings;
}

}  // namespace Orvane
