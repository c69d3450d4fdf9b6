#include "PrivacyPolicySystemPopup/PrivacyPolicyViewConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

void Warn(const char* field) {
    Log::WarningFormat(
        "{0} field '{1}' has the wrong kind of value; its default is used. Fix "
        "'{2}' in {3}.",
        "PrivacyPolicyViewConfigNode", field, PrivacyPolicyViewConfigNode::ConfigKey,
        FrameworkConfig::FileName);
}
void Read(const nlohmann::json& node, const char* field, std::string& out) {
    if (!node.contains(field)) return;
    if (node[field].is_string())
        out = node[field].get<std::string>();
    else
        Warn(field);
}
void Read(const nlohmann::json& node, const char* field, bool& out) {
    if (!node.contains(field)) return;
    if (node[field].is_boolean())
        out = node[field].get<bool>();
    else
        Warn(field);
}

}  // namespace

PrivacyPolicyViewConfigNode PrivacyPolicyViewConfigNode::FromJson(const nlohmann::json& node) {
    PrivacyPolicyViewConfigNode c;
    if (!node.is_object()) return c;
    Read(node, "pauseAppWhenDisplayingPopup", c.pauseAppWhenDisplayingPopup);
    Read(node, "useLocalizationModule", c.useLocalizationModule);
    Read(node, "popupTitleKey", c.popupTitleKey);
    Read(node, "popupContentKey", c.popupContentKey);
    Read(node, "privacyPolicyButtonLabelKey", c.privacyPolicyButtonLabelKey);
    Read(node, "termsOfServiceButtonLabelKey", c.termsOfServiceButtonLabelKey);
    Read(node, "acknowledgeButtonLabelKey", c.acknowledgeButtonLabelKey);
    Read(node, "cancelMessageKey", c.cancelMessageKey);
    Read(node, "popupTitleText", c.popupTitleText);
    Read(node, "popupContentText", c.popupContentText);
    Read(node, "privacyPolicyButtonLabelText", c.privacyPolicyButtonLabelText);
    Read(node, "termsOfServiceButtonLabelText", c.termsOfServiceButtonLabelText);
    Read(node, "acknowledgeButtonLabelText", c.acknowledgeButtonLabelText);
    Read(node, "cancelMessageText", c.cancelMessageText);
    Read(node, "termsOfServiceUrl", c.termsOfServiceUrl);
    Read(node, "privacyPolicyUrl", c.privacyPolicyUrl);
    if (node.contains("companyIndex") && node["companyIndex"].is_number_integer())
        c.companyIndex = node["companyIndex"].get<int>();
    return c;
}

PrivacyPolicyViewConfigNode PrivacyPolicyViewConfigNode::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    return node ? FromJson(*node) : PrivacyPolicyViewConfigNode{};
}

}  // namespace Orvane
