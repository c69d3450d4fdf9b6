/*
 * Maps each single consent type to one integer setting and reads or writes it directly, holding no
 * state of its own.
 */
#include "Consent/SettingsStoreConsentStatusData.h"

#include "Platform/Storage/Settings.h"

namespace Orvane {

std::string SettingsStoreConsentStatusData::StatusKey(ConsentType singleType) {
    return KeyPrefix + ConsentTypeName(singleType);
}

ConsentStatus SettingsStoreConsentStatusData::ReadStoredStatus(ConsentType singleType) {
    // The default of 0 makes an absent key fall into the same branch as a stored Unknown.
    switch (ff::Settings::GetInt(StatusKey(singleType), 0)) {
        case 1:
            return ConsentStatus::Granted;
        case 2:
            return ConsentStatus::Denied;
        default:
            return ConsentStatus::Unknown;
    }
}

ConsentStatus SettingsStoreConsentStatusData::GetConsentStatus(ConsentType consentType) {
    // A mask must not get through: 3 would form a key from the joined names "PrivacyPolicy,
    // Analytics", which belongs to no type.
    return IsSingleConsentType(consentType) ? ReadStoredStatus(consentType)
                                            : ConsentStatus::Unknown;
}

void SettingsStoreConsentStatusData::SetConsentStatus(ConsentType consentType,
                                                      ConsentStatus consentStatus) {
    // Masks and None are ignored without a write; callers have to split a mask into single types
    // first.
    if (IsSingleConsentType(consentType))
        ff::Settings::SetInt(StatusKey(consentType), static_cast<int>(consentStatus));
}

}  // namespace Orvane
