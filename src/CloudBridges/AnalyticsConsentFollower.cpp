/*
 * Turns consent statuses into calls of a true/false callback, sending both the first read and
 * later changes through one mapping, in which a status that is neither Granted nor Denied calls
 * nothing.
 */
#include "CloudBridges/AnalyticsConsentFollower.h"

#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

void ApplyStatus(const AnalyticsConsentFollower::Apply& apply, ConsentStatus status) {
    if (status == ConsentStatus::Granted) apply(true);
    if (status == ConsentStatus::Denied) apply(false);
}

}  // namespace

void AnalyticsConsentFollower::Start(const std::string& serviceName, Apply apply) {
    auto consent = Core::GetService<IConsentService>();
    if (!consent) {
        Log::WarningFormat("{0} found no consent service; analytics consent is not sent.",
                           serviceName);
        return;
    }
    // Subscribed before the current status is read, so a change that falls between the two steps
    // still reaches the callback.
    subscription_ =
        consent->SubscribeConsentStatusChanged([apply](ConsentType type, ConsentStatus status) {
            if (type == ConsentType::Analytics) ApplyStatus(apply, status);
        });
    ApplyStatus(apply, consent->GetConsentStatus(ConsentType::Analytics));
}

}  // namespace Orvane
