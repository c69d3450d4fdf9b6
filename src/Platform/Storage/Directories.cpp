#include "Platform/Storage/Directories.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    std::string problem;   // why the folders could not be made; empty when they were
    bool created = false;  // the folders were made (or tried); the defaults wait for first use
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

// A path as a message shows it: a very long one keeps its start and its end.
std::string Shown(const std::string& path) {
    constexpr size_t kLongest = 160, kKeep = 70;
    if (path.size() <= kLongest) return path;
    auto boundary = [&](size_t at) {  // never in the middle of a UTF-8 character
        while (at > 0 && (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    size_t head = boundary(kKeep), tail = boundary(path.size() - kKeep);
    return path.substr(0, head) + "..." + path.substr(tail) + " (" + std::to_string(path.size()) +
           " characters)";
}

std::string Unusable(const std::string& folder, const std::string& reason) {
    return "the data folder '" + Shown(folder) + "' cannot be used (" + reason +
           "). Check that every folder on the way exists and can be searched by this user, "
           "that no link in the path loops and that the path is not too long, or pass "
           "another --data-dir.";
}

// Empty when `path` is a folder now (made if need be); else what is wrong.
std::string CreateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return Unusable(path, error.message());
    if (!std::filesystem::is_directory(path, error))
        return Unusable(path, error ? error.message() : "it is not a folder");
    return {};
}

// Empty when a file can be made in `folder`: searchable and writable, not full, not read-only.
std::string WriteProblem(const std::string& folder) {
    std::string probe = folder + "/.figforge-write-check-XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return Unusable(folder, std::string("no file can be made in it: ") + std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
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
    state.problem.clear();
    state.created = false;
}

void CreateLocked(DirectoryState& state) {
    if (state.created) return;
    state.created = true;
    for (const std::string* folder : {&state.data, &state.persistent, &state.cache})
        if (state.problem.empty()) state.problem = CreateFolder(*folder);
}

// The defaults are made only when something asks for them: restoring the defaults (as tests
// do when they finish) must not leave folders in the player's home.
void EnsureLocked(DirectoryState& state) {
    if (!state.configured) ConfigureLocked(state, "");
    CreateLocked(state);
}

template <class F>
std::string Read(F&& field) {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    EnsureLocked(state);
    return field(state);
}

}  // namespace

void Directories::Configure(const std::string& dataDir) {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    ConfigureLocked(state, dataDir);
    if (!dataDir.empty()) CreateLocked(state);
}

std::string Directories::DataFolderProblem() {
    DirectoryState& state = State();
    std::lock_guard lock(state.mutex);
    EnsureLocked(state);
    if (!state.problem.empty()) return state.problem;
    for (const std::string* folder : {&state.data, &state.persistent})
        if (std::string problem = WriteProblem(*folder); !problem.empty()) return problem;
    return {};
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
