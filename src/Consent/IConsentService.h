#pragma once
// The consent service as the rest of the framework sees it: one status per consent type,
// asks through consent views, and a change event. Obtained with
// Core::GetService<IConsentService>().
//
// Statuses start Unknown on a fresh install; the service asks by itself at start for what is
// still Unknown. A caller that must wait for an answer (the kit before attribution and ads)
// reads GetConsentStatus and, while it is Unknown, subscribes to ConsentStatusChanged, which
// is raised on the main thread once per type whose answer changed.

#include <functional>

#include "Consent/ConsentTypes.h"
#include "Platform/Engine/Event.h"
#include "Platform/Engine/Task.h"

namespace Orvane {

class IConsentService {
  public:
    using StatusChangedListener = std::function<void(ConsentType type, ConsentStatus status)>;

    virtual ~IConsentService() = default;

    // ConsentStatusChanged: called on the thread that changed the status (the main thread for
    // answers of the player). Subscribing and unsubscribing are safe from any thread; keep the
    // connection for as long as you listen.
    [[nodiscard]] virtual ff::Connection SubscribeConsentStatusChanged(
        StatusChangedListener listener) = 0;

    // For one single type; a mask, None or All logs a warning and answers Unknown.
    [[nodiscard]] virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
    // Sets every single type in the mask.
    virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;

    // Both finish on the main thread (Task continuations).
    virtual ff::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) = 0;
    virtual ff::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace Orvane
