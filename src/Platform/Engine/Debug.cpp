#include "Platform/Engine/Debug.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace ff {
namespace {

struct LogState {
    std::recursive_mutex mutex;  // recursive: a listener may log again
    std::vector<std::pair<uint64_t, Debug::Listener>> listeners;
    uint64_t nextId = 0;
    FILE* file = nullptr;
    bool toStandardError = true;
    int depth = 0;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging works during exit
    return *state;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.toStandardError) {
        std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                     message.data());
    }
    if (state.file) {
        std::fprintf(state.file, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()),
                     message.data());
        std::fflush(state.file);
    }
    // A listener that logs must not recurse without end.
    if (state.depth > 2 || state.listeners.empty()) return;
    ++state.depth;
    std::string text(message), trace(stackTrace);
    auto listeners = state.listeners;
    for (auto& [id, listener] : listeners) listener(text, trace, type);
    --state.depth;
}

Connection Debug::SubscribeLogMessages(Listener listener) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    uint64_t id = ++state.nextId;
    state.listeners.emplace_back(id, std::move(listener));
    return Connection([id] {
        LogState& s = State();
        std::lock_guard l(s.mutex);
        std::erase_if(s.listeners, [id](auto& entry) { return entry.first == id; });
    });
}

void Debug::SetLogFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Debug::SetStandardErrorEnabled(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.toStandardError = enabled;
}

}  // namespace ff
