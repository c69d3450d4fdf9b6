#include "Platform/Storage/Directories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Platform/Engine/Debug.h"

namespace ff {
namespace {

struct DirectoryState {
    std::mutex mutex;
    bool configured = false;
    std::string data, persistent, cache, streamingAssets;
};

DirectoryState& State() {
    static DirectoryState* state = new DirectoryState();  // never destroyed: used during exit
    return *state;
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

// $XDG_<name>_HOME/figureforge, else ~/<fallback>/figureforge.
std::string XdgFolder(const char* variable, const char* fallback) {
    std::string base = EnvOrEmpty(variable);
    // The XDG rules ignore relative paths.
    if (base.empty() || base.front() != '/') base = HomeDirectory() + "/" + fallback;
    return base + "/figureforge";
}

void CreateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        Debug::LogError("Cannot create the folder '" + path + "' (" + error.message() +
                        "). Check its parent's permissions or pass another --data-dir.");
    }
}

void ConfigureLocked(DirectoryState& state, const std::string& dataDir) {
    if (dataDir.empty()) {
        state.data = XdgFolder("XDG_DATA_HOME", ".local/share");
        state.cache = XdgFolder("XDG_CACHE_HOME", ".cache");
    } else {
        // Absolute, so that a later change of the working folder does not move the data.
        std::error_code error;
        std::filesystem::path root = std::filesystem::absolute(dataDir, error);
        state.data = (error ? std::filesystem::path(dataDir) : root).lexically_normal().string();
        while (state.data.size() > 1 && state.data.back() == '/') state.data.pop_back();
        state.cache = state.data + "/cache";
    }
    state.persistent = state.data + "/persistent";
    state.configured = true;
    for (const std::string* folder : {&state.data, &state.persistent, &state.cache})
        CreateFolder(*folder);
}

template <class F>
std::string Read(F&& field) {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.configured) ConfigureLocked(state, "");
    return field(state);
}

}  // namespace

void Directories::Configure(const std::string& dataDir) {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    ConfigureLocked(state, dataDir);
}

std::string Directories::Data() {
    return Read([](DirectoryState& s) { return s.data; });
}
std::string Directories::PersistentData() {
    return Read([](DirectoryState& s) { return s.persistent; });
}
std::string Directories::Cache() {
    return Read([](DirectoryState& s) { return s.cache; });
}

std::string Directories::StreamingAssets() {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    return state.streamingAssets.empty() ? std::string(FF_DEFAULT_CONTENT_DIR)
                                         : state.streamingAssets;
}

void Directories::SetStreamingAssets(const std::string& dir) {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    state.streamingAssets = dir;
}

}  // namespace ff
