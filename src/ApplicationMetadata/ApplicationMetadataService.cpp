/*
 * Collects the package name and the configured links once in OnInitialize, then answers each link
 * request by picking an entry for the device language and turning it into an address the platform
 * can open. FindLocalized chooses the entry, the getter falls back to the default for the link it
 * needs, and ResolveLink converts the result. The node and the identifier share one mutex, so they
 * are published together and a getter copies its answer out under the lock.
 */
#include "ApplicationMetadata/ApplicationMetadataService.h"

#include <cctype>
#include <vector>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Logger/Log.h"
#include "Platform/Android/AddressOpener.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"

namespace Orvane {
namespace {

// The length test comes first, so "DE" matches "de" but "de-DE" does not. Two empty strings are
// equal.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "https:", "market:", "file:"; a link without one is a path in the content folder.
bool HasScheme(const std::string& link) {
    // Only the first colon counts, and everything before it must look like a scheme. In
    // "legal/de:alt.html" the slash comes before the colon, so the link is treated as a content
    // page.
    size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(link[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = link[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// A page of the content folder that the platform would not open is a fault of the node.
void CheckShippedPages(const ApplicationMetadataConfigNode& node) {
    std::vector<std::string> links{node.privacyPolicyUrl, node.termsOfServiceUrl};
    for (const auto& entry : node.localizedUrls) {
        links.push_back(entry.privacyPolicyUrl);
        links.push_back(entry.termsOfServiceUrl);
    }
    for (const std::string& link : links) {
        // Empty links are simply not configured, and links with a scheme name no shipped page. The
        // check only warns; the link itself is still served unchanged.
        if (link.empty() || HasScheme(link)) continue;
        if (!ff::android::AddressOpener::IsAllowed(ApplicationMetadataService::ResolveLink(link)))
            Log::WarningFormat(
                "{0}: '{1}' in '{2}' names no page of the content folder; a tap on "
                "it opens nothing.",
                "ApplicationMetadataService", link, ApplicationMetadataConfigNode::ConfigKey);
    }
}

// Gives an empty string when the class cannot be found or the call yields no string.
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

void ApplicationMetadataService::OnInitialize() {
    std::string id = PackageName();
    auto node = ApplicationMetadataConfigNode::Load();
    if (!node)
        Log::WarningFormat("{0} found no '{1}' node; links stay empty.",
                           "ApplicationMetadataService", ApplicationMetadataConfigNode::ConfigKey);
    if (node) CheckShippedPages(*node);
    // The Java call, the loading and the logging are finished by now, so the mutex is held only
    // for the two assignments.
    std::lock_guard lock(mutex_);
    applicationIdentifier_ = id;
    configNode_ = node ? *node : ApplicationMetadataConfigNode{};
}

// The first matching entry wins, so a later duplicate of a language is never reached. The pointer
// refers into `node`: for configNode_, use it only while mutex_ is held.
const LocalizedPrivacyPolicyUrls* ApplicationMetadataService::FindLocalized(
    const ApplicationMetadataConfigNode& node, const std::string& language) {
    for (const auto& entry : node.localizedUrls)
        if (EqualsNoCase(entry.isoLanguageCode, language)) return &entry;
    return nullptr;
}

std::string ApplicationMetadataService::ResolveLink(const std::string& link) {
    if (link.empty() || HasScheme(link)) return link;
    return ff::android::AddressOpener::ShippedPageAddress(link);
}

std::string ApplicationMetadataService::StoreApplicationIdentifier() const {
    std::lock_guard lock(mutex_);
    return applicationIdentifier_;
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl() const {
    // The locale provider takes its own lock, so it is asked before mutex_ is taken and the two
    // are never held together.
    std::string language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    std::lock_guard lock(mutex_);
    const auto* entry = FindLocalized(configNode_, language);
    return ResolveLink(entry && !entry->privacyPolicyUrl.empty() ? entry->privacyPolicyUrl
                                                                 : configNode_.privacyPolicyUrl);
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl() const {
    std::string language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
    std::lock_guard lock(mutex_);
    // The fall-back is decided per link: a "de" entry with only a privacy link still gives the
    // default terms link here.
    const auto* entry = FindLocalized(configNode_, language);
    return ResolveLink(entry && !entry->termsOfServiceUrl.empty() ? entry->termsOfServiceUrl
                                                                  : configNode_.termsOfServiceUrl);
}

}  // namespace Orvane
