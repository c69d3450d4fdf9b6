#pragma once
// Analytics through the Java analytics class.
//
// Initialize: the class handle and getInstance, register an AndroidAnalyticsListener, ask
// "getAppInstanceId" (answered through the listener on the Java thread), then follow the
// player's analytics consent with static "setConsent". Events go out as static "logEvent",
// with a android.os.Bundle of typed entries when there are parameters.
//
// Until the player has answered the analytics consent nothing leaves the game: events,
// once-only events and user properties wait here, in order (at most `MaxHeld`), and go out
// after the answer when it is Granted, or are dropped when it is Denied. A once-only event is
// marked only when it really goes out. Without a consent service there is no answer to wait
// for, and everything goes out as it comes.
//
// Thread-safe: events may be logged from any thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CloudBridges/AnalyticsConsentFollower.h"
#include "CloudBridges/IAnalyticsService.h"
#include "Core/CoreService.h"
#include "Platform/Android/JavaBridge.h"

namespace Orvane {

class AndroidAnalyticsService final : public CoreService, public IAnalyticsService {
  public:
    // "event_<name>_tracked"
    [[nodiscard]] static std::string TrackedKey(std::string_view eventName);
    static constexpr size_t MaxHeld = 1000;  // held before the consent answer; more are dropped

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
    // One send, kept as it was asked for while the consent answer is awaited.
    struct Pending {
        enum class Kind { Event, EventOnce, UserProperty } kind = Kind::Event;
        std::string name;
        AnalyticsParameters parameters;  // Event only; empty sends no bundle
        bool withParameters = false;
        std::string value;  // UserProperty only
    };
    struct Java {
        std::shared_ptr<ff::android::JavaBridge> bridge;
        ff::android::JavaClassRef javaClass;
    };
    // The bridge and class handle, or empty (and a warning naming `operation`) when stopped.
    Java Acquire(std::string_view operation) const;
    void CallStatic(std::string_view operation, std::string_view method,
                    const ff::android::JavaArgs& args);
    // Holds `pending` while the answer is awaited, else sends it now.
    void Submit(Pending pending);
    void Send(const Pending& pending);
    void SendEvent(std::string_view eventName, const AnalyticsParameters* parameters);
    void OnConsentAnswer(bool granted);

    mutable std::mutex mutex_;
    std::mutex onceMutex_;  // held while a once-only mark is checked and set
    std::shared_ptr<ff::android::JavaBridge> bridge_;
    ff::android::JavaClassRef javaClass_;
    ff::android::JavaObjectRef javaObject_;
    std::string appInstanceId_;
    // Held by every send and by the release of the held ones, so that nothing sent after
    // the answer overtakes what waited for it. Recursive: the Java side may log from a call.
    std::recursive_mutex sendMutex_;
    bool awaitingConsent_ = false;  // guarded by mutex_
    std::vector<Pending> held_;     // guarded by mutex_
    bool warnedFull_ = false;       // guarded by mutex_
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
