#pragma once
// Desktop analytics: events, user properties, the user id and consent changes are appended as
// JSON lines to analytics.jsonl in the data folder. While consent is withheld ("setConsent"
// false) events and user properties are not recorded, as the backend would not collect them.
//
// Static operations: getInstance(), logEvent(String[, Bundle]), setConsent(boolean),
// setUserId(String), setUserProperty(String, String).
// Object operations: setListener(listener), getAppInstanceId() (answered through the listener's
// AppInstanceIdReceived on the Java thread; the id is kept in analytics_instance_id).

#include <atomic>
#include <memory>

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JsonLinesFile.h"

namespace ff::android {

class AnalyticsStandIn final : public JavaClassStandIn {
  public:
    explicit AnalyticsStandIn(StandInContext context);
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    class Instance;
    bool LogEvent(const JavaArgs& args);

    StandInContext context_;
    std::shared_ptr<Instance> instance_;
    JsonLinesFile file_;
    std::atomic<bool> collecting_{true};
};

}  // namespace ff::android
