#pragma once
// The "consent" node of the framework configuration: which view asks for which types, the
// management view and the status store, by type name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Consent/ConsentTypes.h"
#include "Platform/Data/Json.h"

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

    // Fills `out` from a node; a field of the wrong kind keeps its default and is reported to
    // the field's reader.
    static void Read(ff::data::Field root, ConsentConfigNode& out);
    // The node from the framework configuration (faults logged with file, line and path), or
    // nothing when there is none.
    [[nodiscard]] static std::optional<ConsentConfigNode> Load();
};

}  // namespace Orvane
