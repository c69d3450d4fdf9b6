/*
 * Reads the popup's configuration node over the defaults in the header. Load fetches the node,
 * lets Read overlay the fields it finds, and logs what the reader recorded, so a faulty node still
 * yields a usable configuration.
 */
#include "PrivacyPolicySystemPopup/PrivacyPolicyViewConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {

void PrivacyPolicyViewConfigNode::Read(ff::data::Field root, PrivacyPolicyViewConfigNode& c) {
    // Hands the member's current value back as the fallback, so a missing text keeps the header's
    // default without repeating it here.
    auto text = [&](const char* field, std::string& out) { out = root[field].String(out); };
    // The literal fallbacks of the two booleans and companyIndex repeat the header's initial
    // values; change both places together, or an absent field and an absent node would give
    // different results.
    c.pauseAppWhenDisplayingPopup = root["pauseAppWhenDisplayingPopup"].Bool(true);
    c.useLocalizationModule = root["useLocalizationModule"].Bool(true);
    text("popupTitleKey", c.popupTitleKey);
    text("popupContentKey", c.popupContentKey);
    text("privacyPolicyButtonLabelKey", c.privacyPolicyButtonLabelKey);
    text("termsOfServiceButtonLabelKey", c.termsOfServiceButtonLabelKey);
    text("acknowledgeButtonLabelKey", c.acknowledgeButtonLabelKey);
    text("cancelMessageKey", c.cancelMessageKey);
    text("popupTitleText", c.popupTitleText);
    text("popupContentText", c.popupContentText);
    text("privacyPolicyButtonLabelText", c.privacyPolicyButtonLabelText);
    text("termsOfServiceButtonLabelText", c.termsOfServiceButtonLabelText);
    text("acknowledgeButtonLabelText", c.acknowledgeButtonLabelText);
    text("cancelMessageText", c.cancelMessageText);
    text("termsOfServiceUrl", c.termsOfServiceUrl);
    text("privacyPolicyUrl", c.privacyPolicyUrl);
    c.companyIndex = root["companyIndex"].Int(0);
}

PrivacyPolicyViewConfigNode PrivacyPolicyViewConfigNode::Load() {
    PrivacyPolicyViewConfigNode config;
    auto node = FrameworkConfig::GetNode(ConfigKey);
    // Having no node is a normal case: the defaults are returned and nothing is logged.
    if (!node) return config;
    ff::data::Reader reader(*node);
    if (reader.Root().ExpectObject()) Read(reader.Root(), config);
    for (const ff::data::Error& error : reader.errors())
        Log::Warning(error.ToString() + "; its default is used");
    return config;
}

}  // namespace Orvane
