/*
 * Passes game events from a static facade to one process-wide SDK object, and supplies a desktop
 * SDK that writes them to a local file as JSON records. LogEvent forwards nothing until Initialize
 * has succeeded. Install returns the facade to that state, so Initialize must be called again
 * after it.
 */
#include "Platform/Sdk/GameAnalytics.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "Platform/Android/JsonLinesFile.h"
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

class DesktopGameAnalytics final : public IGameAnalyticsSdk {
  public:
    explicit DesktopGameAnalytics(std::string path) : path_(std::move(path)) {}

    bool Initialize() override {
        if (path_.empty()) path_ = Directories::Data() + "/analytics.jsonl";
        // Append mode creates a missing file and keeps existing records, so an unusable path is
        // found here and not at the first event.
        std::ofstream probe(path_, std::ios::app);
        if (!probe) {
            Debug::LogError("Game analytics: cannot append to " + path_ +
                            "; check that the data folder exists and is writable");
            return false;
        }
        // The same bounded file as the analytics stand-in: it stands for a server's store.
        std::filesystem::path path(path_);
        std::string folder = path.parent_path().string();
        // A bare name such as "events.jsonl" has an empty parent path, so its folder becomes ".".
        file_.emplace(path.filename().string(), folder.empty() ? "." : folder);
        return true;
    }

    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override {
        if (!file_) return;
        nlohmann::json record{{"source", "game_analytics"}, {"event", name}};
        // Each value keeps its own JSON type: 3 stays a number, "3" a string. If a name repeats,
        // its last value wins.
        nlohmann::json params = nlohmann::json::object();
        // The key is named in the capture: the browser build's compiler cannot capture a
        // structured binding.
        for (const auto& [key, value] : parameters)
            std::visit([&, &field = key](const auto& v) { params[field] = v; }, value);
        record["parameters"] = std::move(params);
        file_->Append(std::move(record));
    }

  private:
    std::string path_;
    std::optional<android::JsonLinesFile> file_;
};

}  // namespace

void GameAnalytics::Install(std::unique_ptr<IGameAnalyticsSdk> sdk) {
    GetState().sdk = std::move(sdk);
    // Without this reset, events would reach the new SDK before its own Initialize had run.
    GetState().initialized = false;
}

bool GameAnalytics::Initialize() {
    State& state = GetState();
    if (state.initialized) return true;
    if (!state.sdk) state.sdk = MakeDesktopGameAnalytics();
    // A failed start leaves the flag false, so the next call tries the same SDK again.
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
