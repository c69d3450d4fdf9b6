#pragma once
// Reads "core_applicationMetadata" and the package name at start. A link is the entry of
// `localizedUrls` for the device language (SystemLocaleProvider), else the default; an entry
// that matches but leaves a link empty gives the default for that link. A link with a scheme
// ("https://...") is given as it is; one without is a page of the content folder
// ("legal/de/privacy-policy.html"), given as the address the platform opens it by (a file://
// address on the desktop). Read-only after start; any thread may read.

#include <mutex>

#include "ApplicationMetadata/ApplicationMetadataConfigNode.h"
#include "ApplicationMetadata/IApplicationMetadataService.h"
#include "Core/CoreService.h"

namespace Orvane {

class ApplicationMetadataService final : public CoreService, public IApplicationMetadataService {
  public:
    std::string StoreApplicationIdentifier() const override;
    std::string GetPrivacyPolicyUrl() const override;
    std::string GetTermsOfServiceUrl() const override;

    // The link choice on its own: `language` is the device's two-letter code.
    [[nodiscard]] static const LocalizedPrivacyPolicyUrls* FindLocalized(
        const ApplicationMetadataConfigNode& node, const std::string& language);

    // A configured link as the platform opens it (see above); empty stays empty.
    [[nodiscard]] static std::string ResolveLink(const std::string& link);

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

  private:
    mutable std::mutex mutex_;
    ApplicationMetadataConfigNode configNode_;
    std::string applicationIdentifier_;
};

}  // namespace Orvane
