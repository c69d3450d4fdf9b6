/*
 * Puts two stores behind one get/set interface, choosing between them by consent type on every
 * call. The identifier store can also change on its own, so whichever constructor runs ends by
 * passing its changes into the listener list that ConsentStatusChanged hands out. Waiting chains
 * both stores one after the other, while saving concerns the status store alone. Either store
 * pointer may be null, and each method checks for that before use.
 */
#include "Consent/ConsentStatusController.h"

#include "Consent/ConsentConfigNode.h"
#include "Core/ReflectionUtility.h"
#include "Logger/Log.h"

namespace Orvane {

ConsentStatusController::ConsentStatusController(const std::string& consentStatusDataTypeName) {
    consentStatusData =
        ReflectionUtility::CreateInstance<IConsentStatusData>(consentStatusDataTypeName);
    if (!consentStatusData)
        Log::ErrorFormat(
            "{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
            "ConsentStatusController", consentStatusDataTypeName,
            ConsentConfigNode::DefaultNodeName);
    advertisingIdentifierStatusData =
        ReflectionUtility::CreateForCurrentPlatform<IAdvertisingIdentifierStatusData>();
    if (!advertisingIdentifierStatusData) {
        Log::WarningFormat(
            "{0} could not find implementation of '{1}' for current platform. Status of "
            "AdvertisingIdentifier consent will stay Unknown.",
            "ConsentStatusController", "IAdvertisingIdentifierStatusData");
        // Without an identifier store there is nothing to subscribe to, and
        // ForwardIdentifierChanges dereferences the pointer unchecked.
        return;
    }
    ForwardIdentifierChanges();
}

ConsentStatusController::ConsentStatusController(
    std::shared_ptr<IConsentStatusData> statusData,
    std::shared_ptr<IAdvertisingIdentifierStatusData> identifierData)
    : consentStatusData(std::move(statusData)),
      advertisingIdentifierStatusData(std::move(identifierData)) {
    if (advertisingIdentifierStatusData) ForwardIdentifierChanges();
}

void ConsentStatusController::ForwardIdentifierChanges() {
    auto changed = changed_;  // shares the listener list
    // The callback captures the listener list and not this controller, so it never touches the
    // controller's members.
    identifierChanged_ = advertisingIdentifierStatusData->SubscribeConsentStatusChanged(
        [changed](ConsentStatus status) {
            changed.Invoke(ConsentType::AdvertisingIdentifier, status);
        });
}

// Only the exact value AdvertisingIdentifier goes to the identifier store. A mask that merely
// includes it, such as 9, goes to the status store whole.
ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType singleType) {
    if (singleType == ConsentType::AdvertisingIdentifier)
        return advertisingIdentifierStatusData ? advertisingIdentifierStatusData->GetConsentStatus()
                                               : ConsentStatus::Unknown;
    return consentStatusData ? consentStatusData->GetConsentStatus(singleType)
                             : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType singleType, ConsentStatus status) {
    if (singleType == ConsentType::AdvertisingIdentifier) {
        if (advertisingIdentifierStatusData)
            advertisingIdentifierStatusData->SetConsentStatus(status);
        return;
    }
    if (consentStatusData) consentStatusData->SetConsentStatus(singleType, status);
}

// The result is the status store's alone: the identifier store's answer is dropped, so its failure
// doesn't fail the wait. With no status store the wait still finishes with true.
ff::Task<bool> ConsentStatusController::WaitForInitialization() {
    // The continuations hold this shared pointer instead of the controller, which keeps the store
    // alive until the wait is over.
    auto statusData = consentStatusData;
    auto waitForStatusData = [statusData](ff::TaskSource<bool> done) {
        if (!statusData) {
            done.SetResult(true);
            return;
        }
        statusData->WaitForInitialization().Then([done](const bool& ok) { done.SetResult(ok); });
    };
    ff::TaskSource<bool> done;
    if (!advertisingIdentifierStatusData) {
        waitForStatusData(done);
        return done.GetTask();
    }
    advertisingIdentifierStatusData->WaitForInitialization().Then(
        [waitForStatusData, done](const bool&) { waitForStatusData(done); });
    return done.GetTask();
}

// Finishes with false when there is no status store, unlike WaitForInitialization, which then
// reports true.
ff::Task<bool> ConsentStatusController::SaveConsentStatuses() {
    return consentStatusData ? consentStatusData->SaveConsentStatuses()
                             : ff::Task<bool>::FromResult(false);
}

}  // namespace Orvane
