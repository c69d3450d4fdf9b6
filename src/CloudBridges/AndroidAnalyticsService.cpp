/*
 * Forwards analytics events, user properties, the user id and the consent to a Java analytics
 * class through static calls over the bridge. Events and user properties become Pending records
 * that pass through Submit, which either holds them while the consent answer is awaited or passes
 * them to Send. OnConsentAnswer ends that wait, releasing the held records in order or dropping
 * them. sendMutex_ keeps sends in sequence and is taken before mutex_, which guards the Java
 * references, the held records and the instance id. The instance id comes back the other way,
 * through a listener proxy registered during initialization.
 */
#include "CloudBridges/AndroidAnalyticsService.h"

#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Logger/Log.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Storage/Settings.h"

namespace Orvane {

namespace android = ff::android;
namespace JavaNames = ff::android::JavaNames;

// The settings key that marks a once-only event as sent: "login" gives "event_login_tracked".
// Changing the format would orphan the stored marks, and those events would be sent once more.
std::string AndroidAnalyticsService::TrackedKey(std::string_view eventName) {
    return "event_" + std::string(eventName) + "_tracked";
}

void AndroidAnalyticsService::OnInitialize() {
    auto bridge = android::Java::Bridge();
    auto javaClass = bridge->FindClass(JavaNames::AnalyticsClass);
    // Without the class there is nothing to call getInstance on, so the object stays null too and
    // the error below covers both cases.
    auto javaObject =
        javaClass ? android::JavaAsObject(bridge->CallStatic(javaClass, "getInstance")) : nullptr;
    {
        std::lock_guard lock(mutex_);
        bridge_ = bridge;
        javaClass_ = javaClass;
        javaObject_ = javaObject;
    }
    // Only the listener and the instance id need the object. If the class was found, events still
    // go out, because Acquire checks the class alone.
    if (!javaObject) {
        Log::ErrorFormat("{0} could not get the Java analytics object ({1}).", ServiceName(),
                         JavaNames::AnalyticsClass);
    } else {
        // The listener is registered before the id is requested, so that the answer has a
        // receiver.
        bridge->Call(javaObject, JavaNames::SetListener,
                     {android::JavaProxyRef(std::make_shared<AndroidAnalyticsListener>())});
        bridge->Call(javaObject, "getAppInstanceId");
    }
    {
        // The wait begins only when a consent service exists; without one no answer would come and
        // sends would be held until shutdown. The flag is set before Start, which may call
        // OnConsentAnswer at once, and the lock is released by then because that method takes it
        // again.
        std::lock_guard lock(mutex_);
        awaitingConsent_ = Core::GetService<IConsentService>() != nullptr;
    }
    // Applies a status known already at once, which ends the wait before anything is held.
    consent_.Start(ServiceName(), [this](bool granted) { OnConsentAnswer(granted); });
}

void AndroidAnalyticsService::OnDeinitialize() {
    // Disconnected first, so that no later consent change reaches a service whose references are
    // being released.
    consent_.Stop();
    std::lock_guard lock(mutex_);
    if (!held_.empty())
        Log::InfoFormat(
            "{0} stops with {1} sends still waiting for the analytics consent; "
            "they are dropped.",
            ServiceName(), held_.size());
    held_.clear();
    awaitingConsent_ = false;
    bridge_.reset();
    javaClass_.reset();
    javaObject_.reset();
}

std::string AndroidAnalyticsService::AppInstanceId() const {
    std::lock_guard lock(mutex_);
    return appInstanceId_;
}

void AndroidAnalyticsService::SetAppInstanceId(std::string appInstanceId) {
    std::lock_guard lock(mutex_);
    appInstanceId_ = std::move(appInstanceId);
}

// Copies the references under the lock and lets the caller use them after it is released, so no
// Java call runs while mutex_ is held. A null class means the service is not running; callers must
// check for it.
AndroidAnalyticsService::Java AndroidAnalyticsService::Acquire(std::string_view operation) const {
    std::unique_lock lock(mutex_);
    Java java{bridge_, javaClass_};
    lock.unlock();
    if (!java.javaClass)
        Log::WarningFormat("{0} is not initialized; {1} was not sent.", ServiceName(), operation);
    return java;
}

void AndroidAnalyticsService::CallStatic(std::string_view operation, std::string_view method,
                                         const android::JavaArgs& args) {
    Java java = Acquire(operation);
    if (java.javaClass) java.bridge->CallStatic(java.javaClass, method, args);
}

void AndroidAnalyticsService::LogEvent(std::string_view eventName) {
    Submit(Pending{Pending::Kind::Event, std::string(eventName), {}, false, {}});
}

// Sets withParameters even when the map is empty, so Java then receives an empty bundle rather
// than the name alone.
void AndroidAnalyticsService::LogEvent(std::string_view eventName,
                                       const AnalyticsParameters& parameters) {
    Submit(Pending{Pending::Kind::Event, std::string(eventName), parameters, true, {}});
}

void AndroidAnalyticsService::LogEventOnce(std::string_view eventName) {
    Submit(Pending{Pending::Kind::EventOnce, std::string(eventName), {}, false, {}});
}

// sendMutex_ stays held from the check through the send, so a new record cannot overtake held ones
// being released. mutex_ covers the check only, since Send reaches Acquire, which locks it again.
void AndroidAnalyticsService::Submit(Pending pending) {
    std::lock_guard send(sendMutex_);
    {
        std::lock_guard lock(mutex_);
        if (awaitingConsent_) {
            // The earliest records are kept when the limit is reached. Later ones are dropped,
            // with a warning for the first of them only.
            if (held_.size() < MaxHeld) {
                held_.push_back(std::move(pending));
            } else if (!warnedFull_) {
                warnedFull_ = true;
                Log::WarningFormat(
                    "{0} holds {1} sends waiting for the analytics consent; "
                    "later ones are dropped.",
                    ServiceName(), MaxHeld);
            }
            return;
        }
    }
    Send(pending);
}

void AndroidAnalyticsService::Send(const Pending& pending) {
    switch (pending.kind) {
        case Pending::Kind::Event:
            SendEvent(pending.name, pending.withParameters ? &pending.parameters : nullptr);
            break;
        // The mark is written here and not in LogEventOnce, so an event dropped while waiting for
        // consent stays unmarked and can still be sent in a later run.
        case Pending::Kind::EventOnce: {
            std::string key = TrackedKey(pending.name);
            {
                // Check and mark as one step, so that two threads cannot both send.
                std::lock_guard lock(onceMutex_);
                if (ff::Settings::GetInt(key, 0) != 0) return;
                // Marked first: a crash while sending must not send it twice.
                ff::Settings::SetInt(key, 1);
            }
            SendEvent(pending.name, nullptr);
            break;
        }
        case Pending::Kind::UserProperty:
            CallStatic("setUserProperty", "setUserProperty", {pending.name, pending.value});
            break;
    }
}

void AndroidAnalyticsService::SendEvent(std::string_view eventName,
                                        const AnalyticsParameters* parameters) {
    Java java = Acquire(eventName);
    if (!java.javaClass) return;
    if (!parameters) {
        java.bridge->CallStatic(java.javaClass, "logEvent", {std::string(eventName)});
        return;
    }
    android::JavaObjectRef bundle = java.bridge->NewObject(JavaNames::BundleClass);
    // The key is named in the capture: the browser build's compiler cannot capture a
    // structured binding.
    for (const auto& [key, value] : *parameters) {
        std::visit(
            [&, &key = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Picks the Bundle setter from the exact type held: an int32_t 5 goes through
                // putInt, an int64_t 5 through putLong. Whatever is not listed falls to putString,
                // so a new non-string alternative needs its own branch here.
                const char* put = std::is_same_v<T, bool>      ? "putBoolean"
                                  : std::is_same_v<T, int32_t> ? "putInt"
                                  : std::is_same_v<T, int64_t> ? "putLong"
                                  : std::is_same_v<T, float>   ? "putFloat"
                                  : std::is_same_v<T, double>  ? "putDouble"
                                                               : "putString";
                java.bridge->Call(bundle, put, {key, v});
            },
            value);
    }
    java.bridge->CallStatic(java.javaClass, "logEvent", {std::string(eventName), bundle});
}

// The consent is applied before the held sends are released, so the backend collects them
// under the answer they waited for.
void AndroidAnalyticsService::OnConsentAnswer(bool granted) {
    // Held for the whole answer, so sends from other threads wait until the held records have gone
    // out.
    std::lock_guard send(sendMutex_);
    SetConsent(granted);
    std::vector<Pending> held;
    {
        std::lock_guard lock(mutex_);
        // Only the first answer releases or drops records; later changes end here, having just
        // updated the consent in Java.
        if (!awaitingConsent_) return;
        awaitingConsent_ = false;
        // Takes the records out under the lock so that they can be sent after it is released.
        held.swap(held_);
    }
    if (!granted) {
        if (!held.empty())
            Log::InfoFormat("{0} dropped {1} sends made before the analytics consent was denied.",
                            ServiceName(), held.size());
        return;
    }
    for (const Pending& pending : held) Send(pending);
}

// Bypasses Submit, which would hold the call back and would lock sendMutex_ again while
// OnConsentAnswer has it.
void AndroidAnalyticsService::SetConsent(bool hasConsent) {
    CallStatic("setConsent", "setConsent", {hasConsent});
}

void AndroidAnalyticsService::SetUserId(std::string_view userId) {
    CallStatic("setUserId", "setUserId", {std::string(userId)});
}

void AndroidAnalyticsService::SetUserPropertyString(std::string_view name,
                                                    std::string_view propertyString) {
    Submit(Pending{
        Pending::Kind::UserProperty, std::string(name), {}, false, std::string(propertyString)});
}

AndroidAnalyticsListener::AndroidAnalyticsListener()
    : JavaProxy(std::string(JavaNames::AnalyticsListener)) {}

android::JavaValue AndroidAnalyticsListener::Invoke(std::string_view method,
                                                    const android::JavaArgs& args) {
    // A known name with the wrong argument count or a non-string argument falls through to the
    // warning, as an unknown name does.
    if (method == "AppInstanceIdReceived" && args.size() == 1)
        if (auto* id = android::JavaAs<std::string>(args[0])) {
            AppInstanceIdReceived(*id);
            return {};
        }
    Log::WarningFormat("{0} has no callback {1}.", "AndroidAnalyticsListener",
                       android::DescribeJavaCall(method, args));
    return {};
}

void AndroidAnalyticsListener::AppInstanceIdReceived(const std::string& appInstanceId) {
    // Looks the service up at each callback instead of keeping a pointer, so an id arriving when
    // no service is registered is ignored.
    if (auto analytics = Core::GetService<IAnalyticsService>())
        analytics->SetAppInstanceId(appInstanceId);
}

}  // namespace Orvane
