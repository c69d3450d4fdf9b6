/*
 * Registers type names and then services with the core, as shared instances. Each service is
 * looked up first and created only when the core has none, so an implementation registered earlier
 * is kept and a second call adds no duplicate. The order of the blocks is the start order; keep it
 * when adding a service.
 */
#include "PrivacyPolicySystemPopup/PrivacyServices.h"

#include "Advertisements/AdvertisementsService.h"
#include "ApplicationMetadata/ApplicationMetadataService.h"
#include "Consent/Consent.h"
#include "Core/Core.h"
#include "Localization/LocalizationService.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyView.h"

namespace Orvane::PrivacyServices {

void Register() {
    ConsentModule::RegisterTypes();
    PrivacyPolicySystemPopup::RegisterTypes();
    AdvertisementsModule::RegisterTypes();
    if (!Core::GetService<ILocalizationService>())
        Core::RegisterService(std::make_shared<LocalizationService>());
    if (!Core::GetService<IApplicationMetadataService>())
        Core::RegisterService(std::make_shared<ApplicationMetadataService>());
    if (!Core::GetService<IConsentService>())
        Core::RegisterService(std::make_shared<ConsentService>());
    if (!Core::GetService<IAdvertisementsService>())
        Core::RegisterService(std::make_shared<AdvertisementsService>());
}

}  // namespace Orvane::PrivacyServices
