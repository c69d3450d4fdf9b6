#include "Core/FrameworkConfig.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "Core/FrameworkLoggerConfigLoader.h"
#include "Logger/Log.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {

// Here, in a file that every user of the configuration links, so that the linker keeps it.
ORVANE_REGISTER_LOGGER_CONFIG_LOADER(FrameworkLoggerConfigLoader);

namespace {

using NodeMap = std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>>;

struct ConfigState {
    std::mutex mutex;
    NodeMap nodes;
    bool loadAttempted = false;
    uint64_t nextListenerId = 0;
    std::vector<std::pair<uint64_t, std::shared_ptr<std::function<void()>>>> listeners;
};

ConfigState& State() {
    static ConfigState* state = new ConfigState();
    return *state;
}

// 1-based line and column of the byte at `offset` (counted from 1, as the parser reports).
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

void NotifyChanged() {
    ConfigState& state = State();
    std::vector<std::shared_ptr<std::function<void()>>> listeners;
    {
        std::lock_guard lock(state.mutex);
        for (auto& entry : state.listeners) listeners.push_back(entry.second);
    }
    for (auto& listener : listeners) (*listener)();
}

FrameworkConfigLoadResult Fail(std::string error) {
    Log::Error(error);
    return {false, std::move(error)};
}

}  // namespace

std::string FrameworkConfig::DefaultPath() {
    return ff::Directories::StreamingAssets() + "/" + FileName;
}

FrameworkConfigLoadResult FrameworkConfig::LoadFile(const std::string& path) {
    {
        std::lock_guard lock(State().mutex);
        State().loadAttempted = true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Fail(path + ": cannot open the framework configuration; services use their " +
                    "defaults. Put a JSON object keyed by node name there.");
    }
    std::stringstream contents;
    contents << file.rdbuf();
    return LoadText(contents.str(), path);
}

FrameworkConfigLoadResult FrameworkConfig::LoadText(std::string_view text,
                                                    std::string_view sourceName) {
    std::string source(sourceName);
    std::set<std::string, std::less<>> seenKeys;
    std::string duplicate;
    auto noteTopLevelKeys = [&](int depth, nlohmann::json::parse_event_t event,
                                nlohmann::json& parsed) {
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string()) {
            auto key = parsed.get<std::string>();
            if (!seenKeys.insert(key).second && duplicate.empty()) duplicate = key;
        }
        return true;
    };
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.begin(), text.end(), noteTopLevelKeys);
    } catch (const nlohmann::json::parse_error& e) {
        auto [line, column] = LineAndColumn(text, e.byte);
        std::string what = e.what();
        if (size_t colon = what.find(": "); colon != std::string::npos)
            what = what.substr(colon + 2);
        return Fail(source + ":" + std::to_string(line) + ":" + std::to_string(column) +
                    ": malformed framework configuration: " + what);
    }
    if (!document.is_object()) {
        return Fail(source + ": the framework configuration must be a JSON object keyed by " +
                    "node name, not " + document.type_name() + ".");
    }
    if (!duplicate.empty()) {
        return Fail(source + ": the node '" + duplicate +
                    "' appears more than once; keep one of them.");
    }
    NodeMap nodes;
    for (auto& [key, value] : document.items()) {
        nodes.emplace(key, std::make_shared<const nlohmann::json>(std::move(value)));
    }
    {
        ConfigState& state = State();
        std::lock_guard lock(state.mutex);
        state.nodes = std::move(nodes);
        state.loadAttempted = true;
    }
    NotifyChanged();
    return {};
}

std::shared_ptr<const nlohmann::json> FrameworkConfig::GetNode(std::string_view key) {
    ConfigState& state = State();
    bool load = false;
    {
        std::lock_guard lock(state.mutex);
        if (!state.loadAttempted) {
            state.loadAttempted = true;
            load = true;
        }
    }
    if (load) LoadDefault();
    std::lock_guard lock(state.mutex);
    auto found = state.nodes.find(key);
    return found == state.nodes.end() ? nullptr : found->second;
}

void FrameworkConfig::SetNode(std::string_view key, std::shared_ptr<const nlohmann::json> node) {
    {
        ConfigState& state = State();
        std::lock_guard lock(state.mutex);
        state.loadAttempted = true;
        if (node) {
            state.nodes.insert_or_assign(std::string(key), std::move(node));
        } else if (auto found = state.nodes.find(key); found != state.nodes.end()) {
            state.nodes.erase(found);
        }
    }
    NotifyChanged();
}

void FrameworkConfig::Clear() {
    {
        ConfigState& state = State();
        std::lock_guard lock(state.mutex);
        state.nodes.clear();
        state.loadAttempted = true;
    }
    NotifyChanged();
}

ff::Connection FrameworkConfig::SubscribeChanged(std::function<void()> listener) {
    ConfigState& state = State();
    std::lock_guard lock(state.mutex);
    uint64_t id = ++state.nextListenerId;
    state.listeners.emplace_back(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return ff::Connection([id] {
        ConfigState& s = State();
        std::lock_guard l(s.mutex);
        std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
    });
}

}  // namespace Orvane
