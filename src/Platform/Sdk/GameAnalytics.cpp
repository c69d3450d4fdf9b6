#include "Platform/Sdk/GameAnalytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

namespace ff::sdk {
namespace {

struct State {
    std::unique_ptr<IGameAnalyticsSdk> sdk;
    bool initialized = false;
};

State& GetState() {
    static State state;
    return state;
}

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

class DesktopGameAnalytics final : public IGameAnalyticsSdk {
  public:
    explicit DesktopGameAnalytics(std::string path) : path_(std::move(path)) {}

    bool Initialize() override {
        if (path_.empty()) path_ = Directories::Data() + "/analytics.jsonl";
        std::ofstream probe(path_, std::ios::app);
        if (!probe) {
            Debug::LogError("Game analytics: cannot append to " + path_ +
                            "; check that the data folder exists and is writable");
            return false;
        }
        return true;
    }

    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override {
        nlohmann::json record{{"time", UtcNow()}, {"source", "game_analytics"}, {"event", name}};
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [key, value] : parameters)
            std::visit([&](const auto& v) { params[key] = v; }, value);
        record["parameters"] = std::move(params);
        // One write of a whole line in append mode, so lines of other writers never interleave.
        const std::string line = record.dump() + "\n";
        if (FILE* file = std::fopen(path_.c_str(), "a")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        } else {
            Debug::LogWarning("Game analytics: event " + name + " not written to " + path_);
        }
    }

  private:
    std::string path_;
};

}  // namespace

void GameAnalytics::Install(std::unique_ptr<IGameAnalyticsSdk> sdk) {
    GetState().sdk = std::move(sdk);
    GetState().initialized = false;
}

bool GameAnalytics::Initialize() {
    State& state = GetState();
    if (state.initialized) return true;
    if (!state.sdk) state.sdk = MakeDesktopGameAnalytics();
    state.initialized = state.sdk->Initialize();
    return state.initialized;
}

bool GameAnalytics::IsInitialized() {
    return GetState().initialized;
}

void GameAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    State& state = GetState();
    if (state.initialized && state.sdk) state.sdk->LogEvent(name, parameters);
}

std::unique_ptr<IGameAnalyticsSdk> MakeDesktopGameAnalytics(std::string path) {
    return std::make_unique<DesktopGameAnalytics>(std::move(path));
}

}  // namespace ff::sdk
