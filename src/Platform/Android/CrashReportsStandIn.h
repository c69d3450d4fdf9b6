#pragma once
// Desktop crash reports: custom keys, log messages, the user id and reported exceptions are
// appended as JSON lines to crash_reports.jsonl in the data folder. With collection switched
// off nothing but the switch itself is recorded.
//
// Static operations: setCustomKey(String, String|int|float|boolean), logMessage(String),
// setUserId(String), logException(Exception), setCollectionEnabled(boolean).

#include <atomic>

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JsonLinesFile.h"

namespace ff::android {

class CrashReportsStandIn final : public JavaClassStandIn {
  public:
    explicit CrashReportsStandIn(const StandInContext& context);
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    bool SetCustomKey(const JavaArgs& args);
    void Record(nlohmann::json record);

    JsonLinesFile file_;
    std::atomic<bool> collecting_{true};
};

}  // namespace ff::android
