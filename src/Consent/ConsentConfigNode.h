#pragma once
// The "consent" node of the framework configuration: which view asks for which types, the
// management view and the status store, by type name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Consent/ConsentTypes.h"

namespace Orvane {

struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;  // a mask
    std::string consentViewTypeName;
    bool askForConsentAutomatically = false;
};

struct ConsentConfigNode {
    static constexpr const char* ConfigKey = "consent";
    static constexpr const char* DefaultNodeName = "Consent Config Node";

    std::vector<ConsentTypeViewConfiguration> consentTypeViewConfigurations;
    std::string consentManagementViewTypeName;
    std::string consentStatusDataTypeName;
    bool maskAdvertisingIdentifierValueWhenNotRequired = true;  // carried, read by nobody
    ConsentStatus editorAdvertisingIdentifierConsentStatus = ConsentStatus::Granted;

    // Fields of the wrong kind keep their defaults and are named in a warning; masks outside
    // All are cut to All.
    [[nodiscard]] static ConsentConfigNode FromJson(const nlohmann::json& node);
    // The node from the framework configuration, or nothing when there is none.
    [[nodiscard]] static std::optional<ConsentConfigNode> Load();
};

}  // namespace Orvane
