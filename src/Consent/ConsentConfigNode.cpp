/*
 * Turns the consent node of the framework configuration into a ConsentConfigNode. Faults gather in
 * the reader while Read runs and are logged afterwards, so one bad field does not cost the others.
 */
#include "Consent/ConsentConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {

void ConsentConfigNode::Read(ff::data::Field root, ConsentConfigNode& config) {
    config.consentManagementViewTypeName = root["consentManagementViewTypeName"].String("");
    config.consentStatusDataTypeName = root["consentStatusDataTypeName"].String("");
    config.maskAdvertisingIdentifierValueWhenNotRequired =
        root["maskAdvertisingIdentifierValueWhenNotRequired"].Bool(true);
    // The bounds belong to the read because the cast itself checks nothing.
    config.editorAdvertisingIdentifierConsentStatus = static_cast<ConsentStatus>(
        root["editorAdvertisingIdentifierConsentStatus"].Int(1, {.min = 0, .max = 2}));
    for (ff::data::Field entry : root["consentTypeViewConfigurations"].OptionalItems()) {
        ConsentTypeViewConfiguration view;
        // The upper bound 31 covers the five lowest bits, so one entry can combine types: 5 is 1
        // and 4 together.
        view.consentType =
            static_cast<ConsentType>(entry["consentType"].Int(0, {.min = 0, .max = 31}));
        view.consentViewTypeName = entry["consentViewTypeName"].String("");
        view.askForConsentAutomatically = entry["askForConsentAutomatically"].Bool(false);
        config.consentTypeViewConfigurations.push_back(std::move(view));
    }
}

std::optional<ConsentConfigNode> ConsentConfigNode::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    if (!node) return std::nullopt;
    ff::data::Reader reader(*node);
    ConsentConfigNode config;
    // A node that is not an object still yields a configuration, made of the struct's defaults;
    // only a missing node gives nullopt.
    if (reader.Root().ExpectObject()) Read(reader.Root(), config);
    for (const ff::data::Error& error : reader.errors())
        Log::Warning(error.ToString() + "; its default is used");
    return config;
}

}  // namespace Orvane
