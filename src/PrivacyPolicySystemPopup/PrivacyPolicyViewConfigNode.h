#pragma once
// The "core.default_pp_screen" node: whether the popup pauses the game, and its texts, as
// localization keys and as built-in English texts.

#include <optional>
#include <string>

#include "Platform/Data/Json.h"

namespace Orvane {

struct PrivacyPolicyViewConfigNode {
    static constexpr const char* ConfigKey = "core.default_pp_screen";
    static constexpr const char* DefaultNodeName = "Privacy Policy View Config Node";

    bool pauseAppWhenDisplayingPopup = true;
    bool useLocalizationModule = true;
    std::string popupTitleKey = "pp_popup_title";
    std::string popupContentKey = "pp_popup_contents_both";
    std::string privacyPolicyButtonLabelKey = "pp_privacy_policy_button_label";
    std::string termsOfServiceButtonLabelKey = "pp_tos_button_label";
    std::string acknowledgeButtonLabelKey = "pp_ack_button_label";
    std::string cancelMessageKey = "pp_cancel_label";
    std::string popupTitleText = "Important Notice";
    std::string popupContentText =
        "I confirm I have read and accept the Privacy Policy and Terms of Service.";
    std::string privacyPolicyButtonLabelText = "Privacy Policy";
    std::string termsOfServiceButtonLabelText = "Terms of Service";
    std::string acknowledgeButtonLabelText = "Accept & Continue";
    std::string cancelMessageText = "You need to accept the privacy policy first.";
    // Carried; the popup takes its links from the metadata service.
    std::string termsOfServiceUrl, privacyPolicyUrl;
    int companyIndex = 0;

    // Fills `out`; a field of the wrong kind keeps its default and is reported to the reader.
    static void Read(ff::data::Field root, PrivacyPolicyViewConfigNode& out);
    // The configured node, or the defaults when there is none.
    [[nodiscard]] static PrivacyPolicyViewConfigNode Load();
};

}  // namespace Orvane
