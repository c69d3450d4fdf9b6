#pragma once
// Analytics through the Java analytics class.
//
// Initialize: the class handle and getInstance, register an AndroidAnalyticsListener, ask
// "getAppInstanceId" (answered through the listener on the Java thread), then follow the
// player's analytics consent with static "setConsent". Events go out as static "logEvent",
// with a android.os.Bundle of typed entries when there are parameters.
//
// Thread-safe: events may be logged from any thread.

#include <memory>
#include <mutex>
#include <string>

#include "CloudBridges/AnalyticsConsentFollower.h"
#include "CloudBridges/IAnalyticsService.h"
#include "Core/CoreService.h"
#include "Platform/Android/JavaBridge.h"

namespace Orvane {

class AndroidAnalyticsService final : public CoreService, public IAnalyticsService {
  public:
    // "event_<name>_tracked"
    [[nodiscard]] static std::string TrackedKey(std::string_view eventName);

    std::string AppInstanceId() const override;
    void SetAppInstanceId(std::string appInstanceId) override;

    void LogEvent(std::string_view eventName) override;
    void LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) override;
    void LogEventOnce(std::string_view eventName) override;

    void SetConsent(bool hasConsent) override;
    void SetUserId(std::string_view userId) override;
    void SetUserPropertyString(std::string_view name, std::string_view propertyString) override;

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    struct Java {
        std::shared_ptr<ff::android::JavaBridge> bridge;
        ff::android::JavaClassRef javaClass;
    };
    // The bridge and class handle, or empty (and a warning naming `operation`) when stopped.
    Java Acquire(std::string_view operation) const;
    void CallStatic(std::string_view operation, std::string_view method,
                    const ff::android::JavaArgs& args);

    mutable std::mutex mutex_;
    std::mutex onceMutex_;  // held while a once-only mark is checked and set
    std::shared_ptr<ff::android::JavaBridge> bridge_;
    ff::android::JavaClassRef javaClass_;
    ff::android::JavaObjectRef javaObject_;
    std::string appInstanceId_;
    AnalyticsConsentFollower consent_;
};

// Called by the Java side on its own thread with the app instance id, which it stores in the
// framework's analytics service when one is registered.
class AndroidAnalyticsListener final : public ff::android::JavaProxy {
  public:
    AndroidAnalyticsListener();
    ff::android::JavaValue Invoke(std::string_view method,
                                  const ff::android::JavaArgs& args) override;
    static void AppInstanceIdReceived(const std::string& appInstanceId);
};

}  // namespace Orvane
