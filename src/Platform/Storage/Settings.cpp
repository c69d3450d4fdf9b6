#include "Platform/Storage/Settings.h"

#include <mutex>
#include <utility>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/MemorySettings.h"
#include "Platform/Storage/SqliteSettings.h"

namespace ff {
namespace {

struct SettingsState {
    std::mutex mutex;  // serialises every call: backends are single-threaded
    std::unique_ptr<ISettingsBackend> backend = MakeMemorySettings();
};

SettingsState& State() {
    // Never destroyed, so that code running during exit can still read and write settings.
    static SettingsState* state = new SettingsState();
    return *state;
}

template <class F>
auto WithBackend(F&& f) {
    SettingsState& state = State();
    std::lock_guard lock(state.mutex);
    return f(*state.backend);
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
    return WithBackend([&](ISettingsBackend& b) { return b.GetInt(key, defaultValue); });
}
void Settings::SetInt(std::string_view key, int value) {
    WithBackend([&](ISettingsBackend& b) { b.SetInt(key, value); });
}
float Settings::GetFloat(std::string_view key, float defaultValue) {
    return WithBackend([&](ISettingsBackend& b) { return b.GetFloat(key, defaultValue); });
}
void Settings::SetFloat(std::string_view key, float value) {
    WithBackend([&](ISettingsBackend& b) { b.SetFloat(key, value); });
}
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    return WithBackend([&](ISettingsBackend& b) { return b.GetString(key, defaultValue); });
}
void Settings::SetString(std::string_view key, std::string_view value) {
    WithBackend([&](ISettingsBackend& b) { b.SetString(key, value); });
}
bool Settings::HasKey(std::string_view key) {
    return WithBackend([&](ISettingsBackend& b) { return b.HasKey(key); });
}
void Settings::DeleteKey(std::string_view key) {
    WithBackend([&](ISettingsBackend& b) { b.DeleteKey(key); });
}
void Settings::DeleteAll() {
    WithBackend([&](ISettingsBackend& b) { b.DeleteAll(); });
}

void Settings::UseBackend(std::unique_ptr<ISettingsBackend> backend) {
    if (!backend) backend = MakeMemorySettings();
    SettingsState& state = State();
    std::unique_ptr<ISettingsBackend> old;
    {
        std::lock_guard lock(state.mutex);
        old = std::exchange(state.backend, std::move(backend));
    }
    // `old` closes here, outside the lock.
}

std::string Settings::SettingsFilePath() {
    return Directories::PersistentData() + "/settings.db";
}

bool Settings::OpenDefault() {
    std::string path = SettingsFilePath();
    std::string error;
    bool opened = false;
    {
        SettingsState& state = State();
        std::lock_guard lock(state.mutex);
        // An open file store holds the file's lock; close it first so that opening again works.
        state.backend.reset();
        state.backend = OpenSqliteSettings(path, &error);
        opened = state.backend != nullptr;
        if (!opened) state.backend = ReadSettingsSnapshot(path);
    }
    if (!opened) {
        Debug::LogError(error +
                        " The game goes on with the settings it could read, kept in memory; "
                        "changes made in this run will not be saved.");
    }
    return opened;
}

}  // namespace ff
