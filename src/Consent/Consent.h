#pragma once
// Public header of the consent folder: the service, its stores and views, and the type
// names it is configured with.

#include "Consent/AndroidAdvertisingIdentifierStatusData.h"
#include "Consent/ConsentService.h"
#include "Consent/IConsentService.h"
#include "Consent/IConsentView.h"
#include "Consent/SettingsStoreConsentStatusData.h"

namespace Orvane::ConsentModule {

// Registers the status stores with the type registry; safe to call again.
void RegisterTypes();

}  // namespace Orvane::ConsentModule
