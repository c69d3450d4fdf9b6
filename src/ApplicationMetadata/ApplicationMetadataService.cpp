/*
 * Answers questions about the application's package name and legal links from values gathered once
 * at initialisation. Start-up asks the Java bridge for the name and loads the config node, then
 * stores both under the mutex. Each link getter looks up the device language, picks a localized
 * entry under the same mutex and falls back to the default link.
 */
#include "ApplicationMetadata/ApplicationMetadataService.h"

#include <cctype>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Logger/Log.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"

namespace Orvane {
namespace {

// Whole codes are compared: "EN" equals "en", but "en-US" does not, as the lengths differ. The
// casts matter because std::tolower is undefined for negative char values.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives an empty string when the class is not found or the call's result does not hold a string.
std::string PackageName() {
    namespace android = ff::android;
    auto bridge = android::Java::Bridge();
    auto appClass = bridge->FindClass(android::JavaNames::ApplicationInfoClass);
    if (!appClass) return {};
    android::JavaValue value = bridge->CallStatic(appClass, "getPackageName");
    const std::string* name = android::JavaAs<std::string>(value);
    return name ? *name : std::string();
}

}  // namespace

// The bridge call and the config load run before the lock is taken, so readers wait only for the
// two assignments. Without a node, a default-constructed one is stored, which leaves both links
// empty.
void ApplicationMetadataService::OnInitialize() {
    std::string id = PackageName();
    auto node = ApplicationMetadataConfigNode::Load();
    if (!node)
        Log::WarningFormat("{0} found no '{1}' node; links stay empty.",
                           "ApplicationMetadataService", ApplicationMetadataConfigNode::ConfigKey);
    std::lock_guard lock(mutex_);
    applicationIdentifier_ = id;
    configNode_ = node ? *node : ApplicationMetadataConfigNode{};
}

// The first match wins when a language is listed twice. The result points into `node`, so it is
// valid only while that node's list is unchanged.
const LocalizedPrivacyPolicyUrls* ApplicationMetadataService::FindLocalized(
    const ApplicationMetadataConfigNode& node, const std::string& language) {
    for (const auto& entry : node.localizedUrls)
        if (EqualsNoCase(entry.isoLanguageCode, language)) return &entry;
    return nullptr;
}

std::string ApplicationMetadataService::StoreApplicationIdentifier() const {
    std::lock_guard lock(mutex_);
    return applicationIdentifier_;
}

// The language is fetched before locking. The lock is then held until the returned string has been
// copied, because `entry` points into the guarded node.
std::string ApplicationMetadataService::GetPrivacyPolicyUrl() const {
    std::string language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    std::lock_guard lock(mutex_);
    const auto* entry = FindLocalized(configNode_, language);
    return entry && !entry->privacyPolicyUrl.empty() ? entry->privacyPolicyUrl
                                                     : configNode_.privacyPolicyUrl;
}

// Falls back independently of the privacy link: a matching "de" entry with only a privacy link
// gives that link there and the default terms here.
std::string ApplicationMetadataService::GetTermsOfServiceUrl() const {
    std::string language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    std::lock_guard lock(mutex_);
    const auto* entry = FindLocalized(configNode_, language);
    return entry && !entry->termsOfServiceUrl.empty() ? entry->termsOfServiceUrl
                                                      : configNode_.termsOfServiceUrl;
}

}  // namespace Orvane
