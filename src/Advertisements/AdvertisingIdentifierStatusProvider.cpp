/*
 * Numbers each request and lets two paths race to finish it: the platform's answer and a timer.
 * Both end in Complete with the request's number, where the first settles the shared task and the
 * second finds nothing to match.
 */
#include "Advertisements/AdvertisingIdentifierStatusProvider.h"

#include "Core/ThreadUtility.h"
#include "Logger/Log.h"
#include "Platform/Android/EngineTimer.h"

namespace Orvane {

ff::Task<AdvertisingIdentifierStatusPtr>
AdvertisingIdentifierStatusProvider::GetAdvertisingIdentifierStatus() {
    if (pending_) return pending_->GetTask();
    uint64_t id = ++lastRequestId_;
    requestId_ = id;
    pending_.emplace();
    // Taken before the platform is asked, so the return value does not depend on pending_ still
    // being set afterwards.
    auto task = pending_->GetTask();
    // Weak, so a running timer does not keep the provider alive. The provider must be owned by a
    // shared_ptr, or this stays empty and the timeout does nothing.
    std::weak_ptr<AdvertisingIdentifierStatusProvider> weak = weak_from_this();
    ff::android::EngineTimer::After(RequestTimeoutSeconds, [weak, id] {
        auto self = weak.lock();
        if (!self || self->requestId_ != id) return;
        Log::WarningFormat("{0} no advertising identifier answer within {1} s.",
                           "AdvertisingIdentifierStatusProvider", RequestTimeoutSeconds);
        self->Complete(id, std::make_shared<AdvertisingIdentifierStatus>(
                               false, "", "The advertising identifier request timed out."));
    });
    RequestAdvertisingIdentifierStatus(id);
    return task;
}

void AdvertisingIdentifierStatusProvider::OnAdvertisingIdentifierStatusReceived(
    uint64_t requestId, AdvertisingIdentifierStatusPtr status) {
    std::weak_ptr<AdvertisingIdentifierStatusProvider> weak = weak_from_this();
    ThreadUtility::ExecuteOnMainThread([weak, requestId, status] {
        if (auto self = weak.lock()) self->Complete(requestId, status);
    });
}

// Main thread: the mark is cleared where callers read it, so none can find it set with no
// answer left to come.
void AdvertisingIdentifierStatusProvider::Complete(uint64_t requestId,
                                                   AdvertisingIdentifierStatusPtr status) {
    // If request 1 timed out and request 2 is under way, a late answer to 1 fails here, as 1 != 2.
    if (requestId != requestId_ || !pending_) return;
    // State is cleared before the result is set, so code resumed by the result can ask again and
    // start a new request.
    auto pending = std::move(*pending_);
    pending_.reset();
    requestId_ = 0;
    pending.SetResult(std::move(status));
}

}  // namespace Orvane
