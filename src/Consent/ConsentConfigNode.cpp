#include "Consent/ConsentConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

void WarnField(const char* field, const char* expected) {
    Log::WarningFormat("{0} field '{1}' must be {2}; its default is used. Fix '{3}' in {4}.",
                       "ConsentConfigNode", field, expected, ConsentConfigNode::ConfigKey,
                       FrameworkConfig::FileName);
}

std::string Text(const nlohmann::json& node, const char* field) {
    if (!node.contains(field)) return {};
    if (node[field].is_string()) return node[field].get<std::string>();
    WarnField(field, "a text");
    return {};
}

bool Flag(const nlohmann::json& node, const char* field, bool fallback) {
    if (!node.contains(field)) return fallback;
    if (node[field].is_boolean()) return node[field].get<bool>();
    WarnField(field, "true or false");
    return fallback;
}

}  // namespace

ConsentConfigNode ConsentConfigNode::FromJson(const nlohmann::json& node) {
    ConsentConfigNode config;
    if (!node.is_object()) {
        WarnField("(node)", "an object");
        return config;
    }
    config.consentManagementViewTypeName = Text(node, "consentManagementViewTypeName");
    config.consentStatusDataTypeName = Text(node, "consentStatusDataTypeName");
    config.maskAdvertisingIdentifierValueWhenNotRequired =
        Flag(node, "maskAdvertisingIdentifierValueWhenNotRequired", true);
    if (node.contains("editorAdvertisingIdentifierConsentStatus")) {
        const auto& status = node["editorAdvertisingIdentifierConsentStatus"];
        if (status.is_number_integer() && status.get<int>() >= 0 && status.get<int>() <= 2)
            config.editorAdvertisingIdentifierConsentStatus =
                static_cast<ConsentStatus>(status.get<int>());
        else
            WarnField("editorAdvertisingIdentifierConsentStatus", "0, 1 or 2");
    }
    if (!node.contains("consentTypeViewConfigurations")) return config;
    const auto& entries = node["consentTypeViewConfigurations"];
    if (!entries.is_array()) {
        WarnField("consentTypeViewConfigurations", "a list");
        return config;
    }
    for (const auto& entry : entries) {
        if (!entry.is_object()) {
            WarnField("consentTypeViewConfigurations", "a list of objects");
            continue;
        }
        ConsentTypeViewConfiguration view;
        if (entry.contains("consentType") && entry["consentType"].is_number_unsigned())
            view.consentType =
                static_cast<ConsentType>(entry["consentType"].get<uint32_t>()) & ConsentType::All;
        else if (entry.contains("consentType"))
            WarnField("consentType", "a whole number mask");
        view.consentViewTypeName = Text(entry, "consentViewTypeName");
        view.askForConsentAutomatically = Flag(entry, "askForConsentAutomatically", false);
        config.consentTypeViewConfigurations.push_back(std::move(view));
    }
    return config;
}

std::optional<ConsentConfigNode> ConsentConfigNode::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    if (!node) return std::nullopt;
    return FromJson(*node);
}

}  // namespace Orvane
