/*
 * Turns consent types and statuses into text for log lines, and consent types also into the tail
 * of settings keys.
 */
#include "Consent/ConsentTypes.h"

namespace Orvane {

// The single names become part of the stored keys through StatusKey, so changing one would orphan
// the statuses already saved under it.
std::string ConsentTypeName(ConsentType type) {
    switch (type) {
        case ConsentType::None:
            return "None";
        case ConsentType::PrivacyPolicy:
            return "PrivacyPolicy";
        case ConsentType::Analytics:
            return "Analytics";
        case ConsentType::Profiling:
            return "Profiling";
        case ConsentType::AdvertisingIdentifier:
            return "AdvertisingIdentifier";
        case ConsentType::Over16YearsOld:
            return "Over16YearsOld";
        case ConsentType::All:
            return "All";
    }
    // Only combined or unknown values get here. 17 gives "PrivacyPolicy, Over16YearsOld"; the
    // recursive call ends in the switch because it passes a single type.
    std::string names;
    for (ConsentType single : SingleConsentTypes) {
        if (!Contains(type, single)) continue;
        if (!names.empty()) names += ", ";
        names += ConsentTypeName(single);
    }
    // A value with no known bit reads as its number, so 32 gives "32", while 33 gives just
    // "PrivacyPolicy".
    return names.empty() ? std::to_string(static_cast<uint32_t>(type)) : names;
}

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Granted:
            return "Granted";
        case ConsentStatus::Denied:
            return "Denied";
    }
    return "Unknown";
}

}  // namespace Orvane
