#pragma once
// Crash reports through the static operations of the Java crash-report class. Collection
// follows the player's analytics consent ("setCollectionEnabled"), at start and on every
// later change. Thread-safe.

#include <memory>
#include <mutex>

#include "CloudBridges/AnalyticsConsentFollower.h"
#include "CloudBridges/ICrashReportService.h"
#include "Core/CoreService.h"
#include "Platform/Android/JavaBridge.h"

namespace Orvane {

class AndroidCrashReportService final : public CoreService, public ICrashReportService {
  public:
    using ICrashReportService::SetCustomKey;
    void SetCustomKey(std::string_view key, std::string_view value) override;
    void SetCustomKey(std::string_view key, int32_t value) override;
    void SetCustomKey(std::string_view key, float value) override;
    void SetCustomKey(std::string_view key, bool value) override;
    void LogMessage(std::string_view message) override;
    void SetUserId(std::string_view identifier) override;
    void LogException(const std::exception& exception) override;
    void SetCollectionEnabled(bool enabled) override;

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    void CallStatic(std::string_view method, const ff::android::JavaArgs& args);

    std::mutex mutex_;
    std::shared_ptr<ff::android::JavaBridge> bridge_;
    ff::android::JavaClassRef javaClass_;
    AnalyticsConsentFollower consent_;
};

}  // namespace Orvane
