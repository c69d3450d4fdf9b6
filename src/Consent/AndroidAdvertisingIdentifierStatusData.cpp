/*
 * Asks the Java advertisements bridge for the limit-ad-tracking flag and turns the answer into a
 * consent status. SendRequest opens a wait and hands Java a Listener; the answer comes back
 * through OnAnswer, while a missing bridge or a time-out goes straight to Finish. Finish is the
 * one place that records the status, raises the change and completes the wait. The request id ties
 * these steps together: once a request is closed, its late callbacks no longer match and do
 * nothing.
 */
#include "Consent/AndroidAdvertisingIdentifierStatusData.h"

#include "Consent/SettingsStoreConsentStatusData.h"
#include "Core/ThreadUtility.h"
#include "Logger/Log.h"
#include "Platform/Android/EngineTimer.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Storage/Settings.h"

namespace Orvane {

namespace android = ff::android;

// Holds its owner weakly, so a proxy still referenced elsewhere does not keep the status object
// alive.
class AndroidAdvertisingIdentifierStatusData::Listener final : public android::JavaProxy {
  public:
    Listener(std::weak_ptr<AndroidAdvertisingIdentifierStatusData> owner, uint64_t requestId)
        : JavaProxy(std::string(android::JavaNames::AdvertisingInfoListener)),
          owner_(std::move(owner)),
          requestId_(requestId) {}

    // Java thread: read the arguments here, act on the main thread.
    android::JavaValue Invoke(std::string_view method, const android::JavaArgs& args) override {
        if (method != android::JavaNames::AdvertisingInfoReceived || args.size() != 3) {
            Log::WarningFormat("{0} unexpected call '{1}' from the advertisements bridge.",
                               "AndroidAdvertisingIdentifierStatusData",
                               android::DescribeJavaCall(method, args));
            return {};
        }
        const std::string* error = android::JavaAs<std::string>(args[1]);
        const bool* limit = android::JavaAs<bool>(args[2]);
        std::string errorMessage = error ? *error : "";
        // Without this text a missing flag would give limitTracking false, and OnAnswer would
        // store Granted for a device that never said so.
        if (!limit && errorMessage.empty())
            errorMessage = "no limit-ad-tracking flag in the answer";
        bool limitTracking = limit && *limit;
        auto owner = owner_;
        uint64_t id = requestId_;
        // The task captures copies instead of this, so it does not depend on the listener still
        // existing when the main thread runs it.
        ThreadUtility::ExecuteOnMainThread([owner, id, errorMessage, limitTracking] {
            if (auto self = owner.lock()) self->OnAnswer(id, errorMessage, limitTracking);
        });
        return {};
    }

  private:
    std::weak_ptr<AndroidAdvertisingIdentifierStatusData> owner_;
    uint64_t requestId_;
};

ff::Connection AndroidAdvertisingIdentifierStatusData::SubscribeConsentStatusChanged(
    StatusChangedListener listener) {
    return changed_.Subscribe(std::move(listener));
}

ff::Task<bool> AndroidAdvertisingIdentifierStatusData::WaitForInitialization() {
    // Callers that arrive during a request share its wait; otherwise a new request is sent, even
    // when a status is already stored.
    return pending_ ? pending_->GetTask() : SendRequest();
}

ConsentStatus AndroidAdvertisingIdentifierStatusData::GetConsentStatus() {
    // The session status comes before the stored one, so after a failed request Denied hides an
    // older stored answer.
    if (sessionStatus_) return *sessionStatus_;
    std::string key = SettingsStoreConsentStatusData::StatusKey(ConsentType::AdvertisingIdentifier);
    if (ff::Settings::HasKey(key))
        return SettingsStoreConsentStatusData::ReadStoredStatus(ConsentType::AdvertisingIdentifier);
    // Reading an unknown status starts a request as a side effect; the pending_ check stops
    // repeated reads from sending more.
    if (!pending_) (void)SendRequest();
    return ConsentStatus::Unknown;
}

void AndroidAdvertisingIdentifierStatusData::SetConsentStatus(ConsentStatus) {
    Log::Warning(
        "You can't set advertising identifier consent status on Android. This action will have "
        "no effect!");
}

ff::Task<bool> AndroidAdvertisingIdentifierStatusData::SendRequest() {
    uint64_t id = ++lastRequestId_;
    requestId_ = id;
    pending_.emplace();
    // The task is taken before the bridge is touched, because Finish may run inside this function
    // and move pending_ away.
    ff::Task<bool> task = pending_->GetTask();

    auto bridge = android::Java::Bridge();
    auto javaClass = bridge->FindClass(android::JavaNames::AdvertisementsClass);
    auto instance =
        javaClass ? android::JavaAsObject(bridge->CallStatic(javaClass, "getInstance")) : nullptr;
    if (!instance) {
        Log::ErrorFormat(
            "{0} the advertisements bridge '{1}' is not available; "
            "AdvertisingIdentifier reads Denied for this run.",
            "AndroidAdvertisingIdentifierStatusData", android::JavaNames::AdvertisementsClass);
        Finish(id, ConsentStatus::Denied, false);
        return task;
    }
    auto listener = std::make_shared<Listener>(weak_from_this(), id);
    bridge->Call(instance, android::JavaNames::DetermineAdvertisingInfo,
                 {android::JavaProxyRef(listener)});

    std::weak_ptr<AndroidAdvertisingIdentifierStatusData> weak = weak_from_this();
    android::EngineTimer::After(RequestTimeoutSeconds, [weak, id] {
        auto self = weak.lock();
        // The timer is not cancelled by an answer. If request 1 was answered and request 2 is
        // under way, the timer of request 1 sees 2 != 1 and leaves.
        if (!self || self->requestId_ != id) return;
        Log::WarningFormat(
            "{0} the advertisements bridge did not answer within {1} s; "
            "AdvertisingIdentifier reads Denied for this run.",
            "AndroidAdvertisingIdentifierStatusData", RequestTimeoutSeconds);
        self->Finish(id, ConsentStatus::Denied, false);
    });
    return task;
}

void AndroidAdvertisingIdentifierStatusData::OnAnswer(uint64_t requestId,
                                                      const std::string& errorMessage,
                                                      bool limitTracking) {
    if (requestId != requestId_) return;  // answered after its time-out
    if (!errorMessage.empty()) {
        Log::WarningFormat(
            "{0} the advertisements bridge answered an error: {1}. "
            "AdvertisingIdentifier reads Denied for this run.",
            "AndroidAdvertisingIdentifierStatusData", errorMessage);
        Finish(requestId, ConsentStatus::Denied, false);
        return;
    }
    Finish(requestId, limitTracking ? ConsentStatus::Denied : ConsentStatus::Granted, true);
}

// The store flag has two uses: it decides whether the status is written to the settings, and it
// becomes the result of the wait, so false tells waiters the device gave no usable answer.
void AndroidAdvertisingIdentifierStatusData::Finish(uint64_t requestId, ConsentStatus status,
                                                    bool store) {
    if (requestId != requestId_) return;
    // Read while pending_ is still set; with nothing stored, this gives Unknown without sending
    // another request.
    ConsentStatus before = GetConsentStatus();
    if (store) {
        ff::Settings::SetInt(
            SettingsStoreConsentStatusData::StatusKey(ConsentType::AdvertisingIdentifier),
            static_cast<int>(status));
        // A proper answer must drop the session Denied, which would otherwise go on hiding the
        // stored value.
        sessionStatus_.reset();
    } else {
        sessionStatus_ = status;
    }
    // The request is closed before listeners and waiters run, so one that calls
    // WaitForInitialization gets a new request, not the finished one. The reset is needed because
    // moving from an optional leaves it engaged.
    requestId_ = 0;
    auto pending = std::move(pending_);
    pending_.reset();
    ConsentStatus after = GetConsentStatus();
    if (after != before) changed_.Invoke(after);
    if (pending) pending->SetResult(store);
}

}  // namespace Orvane
