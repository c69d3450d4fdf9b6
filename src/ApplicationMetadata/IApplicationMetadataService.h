#pragma once
// The application's store identifier and its privacy-policy and terms-of-service links in the
// device's language. Obtained with Core::GetService<IApplicationMetadataService>().

#include <string>

namespace Orvane {

class IApplicationMetadataService {
  public:
    virtual ~IApplicationMetadataService() = default;
    [[nodiscard]] virtual std::string StoreApplicationIdentifier() const = 0;
    [[nodiscard]] virtual std::string GetPrivacyPolicyUrl() const = 0;
    [[nodiscard]] virtual std::string GetTermsOfServiceUrl() const = 0;
};

}  // namespace Orvane
