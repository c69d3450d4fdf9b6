#pragma once
// A framework analytics service that keeps the events it is given (tests). `Use` registers
// it with the core and starts it; `Remove` shuts the core down and forgets its services.

#include <memory>
#include <string>
#include <vector>

#include "CloudBridges/IAnalyticsService.h"
#include "Core/Core.h"

namespace game_test {

struct RecordedEvent {
    std::string name;
    Orvane::AnalyticsParameters parameters;
    // The integer parameter `key`, or -1.
    int64_t Int(const std::string& key) const {
        auto found = parameters.find(key);
        if (found == parameters.end()) return -1;
        if (auto* value = std::get_if<int32_t>(&found->second)) return *value;
        if (auto* value = std::get_if<int64_t>(&found->second)) return *value;
        return -1;
    }
};

class RecordingAnalytics final : public Orvane::CoreService, public Orvane::IAnalyticsService {
  public:
    explicit RecordingAnalytics(std::vector<RecordedEvent>* out) : out_(out) {}

    std::string AppInstanceId() const override { return appInstanceId_; }
    void SetAppInstanceId(std::string id) override { appInstanceId_ = std::move(id); }
    void LogEvent(std::string_view name) override { out_->push_back({std::string(name), {}}); }
    void LogEvent(std::string_view name, const Orvane::AnalyticsParameters& p) override {
        out_->push_back({std::string(name), p});
    }
    void LogEventOnce(std::string_view name) override { LogEvent(name); }
    void SetConsent(bool) override {}
    void SetUserId(std::string_view) override {}
    void SetUserPropertyString(std::string_view, std::string_view) override {}

    static void Use(std::vector<RecordedEvent>* out) {
        Orvane::Core::RegisterService(std::make_shared<RecordingAnalytics>(out));
        Orvane::Core::Initialize();
    }
    static void Remove() { Orvane::Core::ShutDown(true); }

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    std::vector<RecordedEvent>* out_;
    std::string appInstanceId_;
};

}  // namespace game_test
