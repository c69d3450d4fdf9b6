/*
 * Fetches a key/value configuration from a Java object and publishes it as one table with events.
 * The service starts the requests and owns the table; the listener takes the answers on the Java
 * thread, reads the list there and posts the outcome to the main thread, where the service changes
 * its state. The listener holds a plain pointer back to the service, so it must be detached before
 * the service stops or is destroyed.
 */
#include "CloudBridges/AndroidRemoteConfigService.h"

#include "Logger/Log.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Engine/MainThread.h"

namespace Orvane {

namespace android = ff::android;
namespace JavaNames = ff::android::JavaNames;

// ---------------------------------------------------------------------------------------------
// Service
// ---------------------------------------------------------------------------------------------

AndroidRemoteConfigService::AndroidRemoteConfigService() = default;

AndroidRemoteConfigService::~AndroidRemoteConfigService() {
    // OnDeinitialize resets listener_, so this matters when the service is destroyed without it.
    // The Java side may still hold the listener, which must not keep a pointer to a destroyed
    // service.
    if (listener_) listener_->Detach();
}

void AndroidRemoteConfigService::LogStep(const char* step) const {
    Log::InfoFormat("{0} {1}.", ServiceName(), step);
}

void AndroidRemoteConfigService::OnInitialize() {
    bridge_ = android::Java::Bridge();
    javaObject_ = android::JavaAsObject(
        bridge_->CallStatic(bridge_->FindClass(JavaNames::RemoteConfigClass), "getInstance"));
    if (!javaObject_) {
        Log::ErrorFormat(
            "{0} could not get the Java remote-config object ({1}); fetches will fail.",
            ServiceName(), JavaNames::RemoteConfigClass);
        // javaObject_ stays null, which FetchRemoteConfig later takes as the sign to report a
        // failure.
        return;
    }
    listener_ = std::make_shared<AndroidRemoteConfigListener>(this, bridge_, javaObject_);
    // Registered before "initialize" is called, so that its answer finds the listener.
    bridge_->Call(javaObject_, JavaNames::SetListener, {android::JavaProxyRef(listener_)});
    bridge_->Call(javaObject_, "initialize", {MinimumFetchIntervalSeconds});
}

void AndroidRemoteConfigService::OnDeinitialize() {
    // table_ is left as it is, so the last fetched configuration can still be read after the stop.
    initialized_ = false;
    // Dropping our reference is not enough: the Java object and jobs already posted may keep the
    // listener alive. Once detached, those jobs find no service and do nothing.
    if (listener_) listener_->Detach();
    listener_.reset();
    javaObject_.reset();
    bridge_.reset();
}

void AndroidRemoteConfigService::FetchRemoteConfig() {
    LogStep("FetchRemoteConfig");
    if (!javaObject_) {
        // Nobody would answer: tell the waiters now rather than never.
        Log::ErrorFormat("{0} cannot fetch: it is not initialized.", ServiceName());
        // Posted so that the failure arrives through the main-thread queue, like an answer from
        // Java. lifetime_ is destroyed with the service, so the weak pointer then fails to lock
        // and the job never touches `this`.
        ff::MainThread::Post([this, alive = std::weak_ptr<char>(lifetime_)] {
            if (alive.lock()) OnFetchFailed();
        });
        return;
    }
    bridge_->Call(javaObject_, "fetch");
}

void AndroidRemoteConfigService::OnInitializeSucceeded() {
    // Set before the event, so that handlers asking IsRemoteConfigInitialized already get true.
    initialized_ = true;
    LogStep("OnCloudvexRemoteConfigInitializedSuccessful");
    initializedSuccessful_.Invoke();
}

void AndroidRemoteConfigService::OnFetchSucceeded(RemoteConfigTable table) {
    // Replaced before the event, so that handlers see the new values through RemoteConfig too. An
    // empty list also counts as a successful fetch, though IsRemoteConfigLoaded is then false.
    table_ = std::move(table);
    LogStep("OnCloudvexRemoteConfigFetchedSuccessful");
    loadingSucceeded_.Invoke(table_);
}

void AndroidRemoteConfigService::OnFetchFailed() {
    LogStep("OnCloudvexRemoteConfigFetchFailed");
    loadingFailed_.Invoke();
}

// ---------------------------------------------------------------------------------------------
// Listener
// ---------------------------------------------------------------------------------------------

AndroidRemoteConfigListener::AndroidRemoteConfigListener(
    AndroidRemoteConfigService* service, std::shared_ptr<android::JavaBridge> bridge,
    android::JavaObjectRef remoteConfig)
    : JavaProxy(std::string(JavaNames::RemoteConfigListener)),
      service_(service),
      bridge_(std::move(bridge)),
      remoteConfig_(std::move(remoteConfig)) {}

void AndroidRemoteConfigListener::Detach() {
    // A read already running on the Java thread works on its own copies and may finish; its result
    // is then dropped, because the posted job finds this pointer null.
    service_ = nullptr;
    // Breaks the cycle through the Java object, which keeps its listener.
    std::lock_guard lock(mutex_);
    bridge_.reset();
    remoteConfig_.reset();
}

// `work` receives the service by reference and is called at most once, so it may move its captures
// out. shared_from_this needs a listener owned by a shared_ptr, as OnInitialize creates it.
template <class Work>
void AndroidRemoteConfigListener::PostToService(Work work) {
    // The listener is kept alive by the job; the service is looked at only on the main
    // thread, where it is detached, so a job never reaches a service that stopped.
    ff::MainThread::Post([self = shared_from_this(), work = std::move(work)]() mutable {
        if (AndroidRemoteConfigService* service = self->service_.load()) work(*service);
    });
}

android::JavaValue AndroidRemoteConfigListener::Invoke(std::string_view method,
                                                       const android::JavaArgs& args) {
    // Names count only together with an empty argument list; a known name with arguments ends in
    // the warning below.
    if (method == "OnInitializeSucceeded" && args.empty()) {
        PostToService([](AndroidRemoteConfigService& s) { s.OnInitializeSucceeded(); });
    } else if (method == "OnFetchSucceeded" && args.empty()) {
        // Runs here and not as a posted job, so that the Java calls for each entry stay off the
        // main thread.
        OnFetchSucceeded();
    } else if (method == "OnFetchFailed" && args.empty()) {
        PostToService([](AndroidRemoteConfigService& s) { s.OnFetchFailed(); });
    } else {
        Log::WarningFormat("{0} has no callback {1}.", "AndroidRemoteConfigListener",
                           android::DescribeJavaCall(method, args));
    }
    return {};
}

void AndroidRemoteConfigListener::OnFetchSucceeded() {
    Log::InfoFormat("{0} {1}.", "AndroidRemoteConfigService", "OnFetchSucceeded");
    Log::InfoFormat("{0} {1}.", "AndroidRemoteConfigService", "GetRemoteConfigData");
    std::optional<RemoteConfigTable> table = ReadRemoteConfigs();
    if (!table) {
        // Also reached when the listener was detached before the read; the job then finds no
        // service and raises nothing.
        PostToService([](AndroidRemoteConfigService& s) { s.OnFetchFailed(); });
        return;
    }
    // The lambda is mutable so that the table can be moved on to the service instead of copied.
    PostToService([table = std::move(*table)](AndroidRemoteConfigService& s) mutable {
        s.OnFetchSucceeded(std::move(table));
    });
}

std::optional<RemoteConfigTable> AndroidRemoteConfigListener::ReadRemoteConfigs() {
    std::shared_ptr<android::JavaBridge> bridge;
    android::JavaObjectRef remoteConfig;
    {
        // The lock covers only the copying, so Detach on the main thread need not wait for the
        // whole list to be read.
        std::lock_guard lock(mutex_);
        bridge = bridge_;
        remoteConfig = remoteConfig_;
    }
    if (!bridge) return std::nullopt;  // detached: nobody waits for this answer any more
    android::JavaObjectRef list =
        android::JavaAsObject(bridge->Call(remoteConfig, "getRemoteConfigs"));
    if (!list) {
        Log::Error("AndroidRemoteConfigService getRemoteConfigs answered no list.");
        return std::nullopt;
    }
    const android::JavaValue sizeValue = bridge->Call(list, "size");
    const int32_t* size = android::JavaAs<int32_t>(sizeValue);
    if (!size) {
        Log::Error("AndroidRemoteConfigService could not read the size of the fetched list.");
        return std::nullopt;
    }
    RemoteConfigTable table;
    // A size of 0 skips the loop and returns an empty table, which is a result and not a failure.
    for (int32_t index = 0; index < *size; ++index) {
        android::JavaObjectRef item = android::JavaAsObject(bridge->Call(list, "get", {index}));
        // A null item leaves both values empty, so the check below reports it like an entry with a
        // wrong type.
        const android::JavaValue keyValue =
            item ? bridge->GetField(item, "key") : android::JavaValue{};
        const android::JavaValue valueValue =
            item ? bridge->GetField(item, "value") : android::JavaValue{};
        const std::string* key = android::JavaAs<std::string>(keyValue);
        const std::string* value = android::JavaAs<std::string>(valueValue);
        // One bad entry discards the whole read: with 3 entries and a null at index 1, entry 0 is
        // dropped as well, so a partial table never reaches the service.
        if (!key || !value) {
            Log::ErrorFormat(
                "AndroidRemoteConfigService fetched entry {0} has no text key and value; the "
                "previous configuration is kept.",
                index);
            return std::nullopt;
        }
        // emplace leaves an existing key untouched and reports false. A list with "speed" as "1"
        // and again as "2" therefore fails, instead of one value being picked by its position.
        if (!table.emplace(*key, *value).second) {
            Log::ErrorFormat(
                "AndroidRemoteConfigService fetched configuration repeats the key '{0}'; the "
                "previous configuration is kept.",
                *key);
            return std::nullopt;
        }
    }
    return table;  // the Java list is released with `list`
}

}  // namespace Orvane
