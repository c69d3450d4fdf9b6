#include "ApplicationMetadata/ApplicationMetadataConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

std::string Text(const nlohmann::json& node, const char* field, std::string fallback = {}) {
    if (!node.contains(field)) return fallback;
    if (node[field].is_string()) return node[field].get<std::string>();
    Log::WarningFormat("{0} field '{1}' must be a text; its default is used. Fix '{2}' in {3}.",
                       "ApplicationMetadataConfigNode", field,
                       ApplicationMetadataConfigNode::ConfigKey, FrameworkConfig::FileName);
    return fallback;
}

}  // namespace

bool ApplicationMetadataConfigNode::UpgradeVersion() {
    if (advertisingAttributionReportEndpoint != RetiredAttributionReportEndpoint) return false;
    advertisingAttributionReportEndpoint = DefaultAttributionReportEndpoint;
    return true;
}

ApplicationMetadataConfigNode ApplicationMetadataConfigNode::FromJson(const nlohmann::json& node) {
    ApplicationMetadataConfigNode config;
    if (!node.is_object()) return config;
    if (node.contains("companyIndex") && node["companyIndex"].is_number_integer())
        config.companyIndex = node["companyIndex"].get<int>();
    config.termsOfServiceUrl = Text(node, "termsOfServiceUrl");
    config.privacyPolicyUrl = Text(node, "privacyPolicyUrl");
    config.advertisingAttributionReportEndpoint = Text(node, "advertisingAttributionReportEndpoint",
                                                       config.advertisingAttributionReportEndpoint);
    config.appStoreId = Text(node, "appStoreId");
    if (node.contains("localizedUrls") && node["localizedUrls"].is_array()) {
        for (const auto& entry : node["localizedUrls"]) {
            if (!entry.is_object()) continue;
            config.localizedUrls.push_back({Text(entry, "isoLanguageCode"),
                                            Text(entry, "privacyPolicyUrl"),
                                            Text(entry, "termsOfServiceUrl")});
        }
    }
    return config;
}

std::optional<ApplicationMetadataConfigNode> ApplicationMetadataConfigNode::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    if (!node) return std::nullopt;
    ApplicationMetadataConfigNode config = FromJson(*node);
    if (config.UpgradeVersion())
        Log::InfoFormat("{0} moved '{1}' from the retired endpoint to '{2}'.",
                        "ApplicationMetadataConfigNode", "advertisingAttributionReportEndpoint",
                        config.advertisingAttributionReportEndpoint);
    return config;
}

}  // namespace Orvane
