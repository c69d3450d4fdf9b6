/*
 * Turns the application metadata node of the framework configuration into a plain struct. Loading
 * fetches the node, reads its fields with fallbacks, logs the faults the reader collected, then
 * replaces a retired endpoint. Faulty fields don't stop the load; only an absent node gives no
 * result.
 */
#include "ApplicationMetadata/ApplicationMetadataConfigNode.h"

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane {

// Only an exact match with the retired address is replaced, so a custom endpoint survives. A
// second call returns false, since the current default differs from the retired one.
bool ApplicationMetadataConfigNode::UpgradeVersion() {
    if (advertisingAttributionReportEndpoint != RetiredAttributionReportEndpoint) return false;
    advertisingAttributionReportEndpoint = DefaultAttributionReportEndpoint;
    return true;
}

void ApplicationMetadataConfigNode::Read(ff::data::Field root, ApplicationMetadataConfigNode& c) {
    c.companyIndex = root["companyIndex"].Int(0);
    c.termsOfServiceUrl = root["termsOfServiceUrl"].String("");
    c.privacyPolicyUrl = root["privacyPolicyUrl"].String("");
    c.advertisingAttributionReportEndpoint =
        root["advertisingAttributionReportEndpoint"].String(DefaultAttributionReportEndpoint);
    c.appStoreId = root["appStoreId"].String("");
    // Entries are appended without clearing the list, so reading twice into the same struct would
    // duplicate them; Load passes a fresh one.
    for (ff::data::Field entry : root["localizedUrls"].OptionalItems())
        c.localizedUrls.push_back({entry["isoLanguageCode"].String(),
                                   entry["privacyPolicyUrl"].String(""),
                                   entry["termsOfServiceUrl"].String("")});
}

std::optional<ApplicationMetadataConfigNode> ApplicationMetadataConfigNode::Load() {
    auto node = FrameworkConfig::GetNode(ConfigKey);
    if (!node) return std::nullopt;
    ff::data::Reader reader(*node);
    ApplicationMetadataConfigNode config;
    // A root that is not an object skips the reading, and the caller still gets a config, made of
    // defaults.
    if (reader.Root().ExpectObject()) Read(reader.Root(), config);
    for (const ff::data::Error& error : reader.errors())
        Log::Warning(error.ToString() + "; its default is used");
    // Must follow Read, which may have just brought the retired address in from the file. Only the
    // returned copy changes here.
    if (config.UpgradeVersion())
        Log::InfoFormat("{0} moved '{1}' from the retired endpoint to '{2}'.",
                        "ApplicationMetadataConfigNode", "advertisingAttributionReportEndpoint",
                        config.advertisingAttributionReportEndpoint);
    return config;
}

}  // namespace Orvane
