#pragma once
// A game analytics SDK that keeps the events it is given (tests).

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sdk/GameAnalytics.h"

namespace game_test {

struct RecordedEvent {
    std::string name;
    ff::sdk::AnalyticsParameters parameters;
    int64_t Int(const std::string& key) const {
        for (const auto& [k, v] : parameters)
            if (k == key && std::holds_alternative<int64_t>(v)) return std::get<int64_t>(v);
        return -1;
    }
};

class RecordingAnalytics final : public ff::sdk::IGameAnalyticsSdk {
  public:
    explicit RecordingAnalytics(std::vector<RecordedEvent>* out) : out_(out) {}
    bool Initialize() override { return true; }
    void LogEvent(const std::string& name, const ff::sdk::AnalyticsParameters& p) override {
        out_->push_back({name, p});
    }

    // Installs a recorder writing to `out` and starts it.
    static void Use(std::vector<RecordedEvent>* out) {
        ff::sdk::GameAnalytics::Install(std::make_unique<RecordingAnalytics>(out));
        ff::sdk::GameAnalytics::Initialize();
    }

  private:
    std::vector<RecordedEvent>* out_;
};

}  // namespace game_test
