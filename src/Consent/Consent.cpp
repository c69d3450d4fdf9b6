/*
 * Makes the consent status stores known to the type registry under their type names, skipping a
 * name that already resolves.
 */
#include "Consent/Consent.h"

#include "Core/ReflectionUtility.h"

namespace Orvane::ConsentModule {

// The two checks are independent, so a name registered beforehand keeps its type while the other
// store is still added.
void RegisterTypes() {
    if (ReflectionUtility::ResolveTypeName(SettingsStoreConsentStatusData::TypeName).empty())
        ReflectionUtility::Register<IConsentStatusData, SettingsStoreConsentStatusData>(
            {.fullName = SettingsStoreConsentStatusData::TypeName, .formerNames = {}});
    // The desktop reaches the same advertisements bridge through its stand-in.
    if (ReflectionUtility::ResolveTypeName(AndroidAdvertisingIdentifierStatusData::TypeName)
            .empty())
        ReflectionUtility::Register<IAdvertisingIdentifierStatusData,
                                    AndroidAdvertisingIdentifierStatusData>(
            {.fullName = AndroidAdvertisingIdentifierStatusData::TypeName, .formerNames = {}});
}

}  // namespace Orvane::ConsentModule
