/*
 * Keeps the parsed configuration as a map from node name to a shared, immutable document, in one
 * process-wide state behind a mutex. A file or text is parsed, Adopt splits its root object into a
 * document per member and swaps the whole map in, and then the listeners are told. GetNode loads
 * the default file itself when nothing has loaded, set or cleared nodes before. Parsing and
 * listeners run with the mutex released, because listeners call back into this class.
 */
#include "Core/FrameworkConfig.h"

#include <map>
#include <mutex>
#include <vector>

#include "Core/FrameworkLoggerConfigLoader.h"
#include "Logger/Log.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {

// Here, in a file that every user of the configuration links, so that the linker keeps it.
ORVANE_REGISTER_LOGGER_CONFIG_LOADER(FrameworkLoggerConfigLoader);

namespace {

using NodeMap = std::map<std::string, std::shared_ptr<const ff::data::Document>, std::less<>>;

struct ConfigState {
    std::mutex mutex;
    NodeMap nodes;
    bool loadAttempted = false;
    uint64_t nextListenerId = 0;
    std::vector<std::pair<uint64_t, std::shared_ptr<std::function<void()>>>> listeners;
};

// Allocated once and never freed, so static initialisers and destructors in other files can still
// use it.
ConfigState& State() {
    static ConfigState* state = new ConfigState();
    return *state;
}

// Calls a copy of the list with the mutex released, so a listener may read nodes, subscribe or
// disconnect without deadlock. One added during the round is first called on the next change.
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
        // Marked before parsing, so a missing or malformed default file is tried once and not
        // again on each GetNode.
        State().loadAttempted = true;
    }
    ff::data::Error error;
    auto document = ff::data::ParseFile(path, error);
    if (!document) {
        if (error.position.line == 0)
            return Fail(error.ToString() + "; services use their defaults. Put a JSON object " +
                        "keyed by node name there.");
        return Fail(error.ToString());
    }
    return Adopt(*document);
}

FrameworkConfigLoadResult FrameworkConfig::LoadText(std::string_view text,
                                                    std::string_view sourceName) {
    ff::data::Error error;
    auto document = ff::data::Parse(text, sourceName, error);
    if (!document) return Fail(error.ToString());
    return Adopt(*document);
}

FrameworkConfigLoadResult FrameworkConfig::Adopt(const ff::data::Document& document) {
    // Checked before the state is touched: a root such as [1, 2] leaves the old nodes in place.
    if (!document.root.IsObject()) {
        ff::data::Reader reader(document);
        reader.Root().FailExpecting("an object keyed by node name");
        return Fail(reader.Message());
    }
    NodeMap nodes;
    for (const auto& member : document.root.Members()) {
        // emplace keeps the first of two members with the same key.
        nodes.emplace(member.key, std::make_shared<const ff::data::Document>(ff::data::Document{
                                      document.source, member.key, member.value}));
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

std::shared_ptr<const ff::data::Document> FrameworkConfig::GetNode(std::string_view key) {
    ConfigState& state = State();
    bool load = false;
    {
        std::lock_guard lock(state.mutex);
        if (!state.loadAttempted) {
            // Claimed under the lock but loaded outside it, since LoadFile takes the same mutex. A
            // listener that calls GetNode during the load finds the flag set and starts no second
            // one.
            state.loadAttempted = true;
            load = true;
        }
    }
    if (load) LoadDefault();
    std::lock_guard lock(state.mutex);
    auto found = state.nodes.find(key);
    return found == state.nodes.end() ? nullptr : found->second;
}

void FrameworkConfig::SetNode(std::string_view key,
                              std::shared_ptr<const ff::data::Document> node) {
    {
        ConfigState& state = State();
        std::lock_guard lock(state.mutex);
        // Without this, the next GetNode could load the default file and replace the node set
        // here.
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
        // Keeps the map empty: a later GetNode answers null and does not load the default file.
        state.loadAttempted = true;
    }
    NotifyChanged();
}

ff::Connection FrameworkConfig::SubscribeChanged(std::function<void()> listener) {
    ConfigState& state = State();
    std::lock_guard lock(state.mutex);
    // Ids start at 1 and are not reused, so a connection can remove its own entry only.
    uint64_t id = ++state.nextListenerId;
    state.listeners.emplace_back(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return ff::Connection([id] {
        ConfigState& s = State();
        std::lock_guard l(s.mutex);
        std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
    });
}

}  // namespace Orvane
