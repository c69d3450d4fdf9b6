/*
 * Holds one process-wide set of three SDK pointers, each null until Install supplies it.
 */
#include "Platform/Sdk/Sdks.h"

namespace ff::sdk {
namespace {

struct Installed {
    std::shared_ptr<IMediationSdk> mediation;
    std::shared_ptr<IAttributionSdk> attribution;
    std::shared_ptr<ISocialSdk> social;
};
Installed& TheSdks() {
    static Installed installed;
    return installed;
}

}  // namespace

// Returns a shared copy, so a caller that keeps it can still use that SDK after Install or Clear.
std::shared_ptr<IMediationSdk> Sdks::Mediation() {
    return TheSdks().mediation;
}
std::shared_ptr<IAttributionSdk> Sdks::Attribution() {
    return TheSdks().attribution;
}
std::shared_ptr<ISocialSdk> Sdks::Social() {
    return TheSdks().social;
}

void Sdks::Install(std::shared_ptr<IMediationSdk> mediation,
                   std::shared_ptr<IAttributionSdk> attribution,
                   std::shared_ptr<ISocialSdk> social) {
    // Replaces the whole set: a null argument removes that SDK and does not keep the earlier one.
    TheSdks() = {std::move(mediation), std::move(attribution), std::move(social)};
}

void Sdks::Clear() {
    TheSdks() = {};
}

}  // namespace ff::sdk
