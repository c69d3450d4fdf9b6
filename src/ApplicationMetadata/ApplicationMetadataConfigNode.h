#pragma once
// The "core_applicationMetadata" node: the default privacy-policy and terms-of-service links,
// per-language links, and the attribution report endpoint.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Data/Json.h"

namespace Orvane {

struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;  // two letters; compared without regard to case
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

struct ApplicationMetadataConfigNode {
    static constexpr const char* ConfigKey = "core_applicationMetadata";
    static constexpr const char* DefaultNodeName = "Application Metadata Config Node";
    static constexpr const char* DefaultAttributionReportEndpoint =
        "https://attribution.orvane.games/report";
    static constexpr const char* RetiredAttributionReportEndpoint =
        "https://attribution.orvane.com/postback";

    int companyIndex = 0;  // carried
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    std::string advertisingAttributionReportEndpoint = DefaultAttributionReportEndpoint;
    std::string appStoreId;  // carried

    // Moves a retired default endpoint to the current one; true when the node changed.
    bool UpgradeVersion();

    // Fills `out`; a field of the wrong kind keeps its default and is reported to the reader.
    static void Read(ff::data::Field root, ApplicationMetadataConfigNode& out);
    // The configured node (faults logged with file, line and path), or nothing.
    [[nodiscard]] static std::optional<ApplicationMetadataConfigNode> Load();
};

}  // namespace Orvane
