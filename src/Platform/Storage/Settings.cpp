#include "Platform/Storage/Settings.h"

#include <cassert>
#include <mutex>
#include <utility>

#include "Platform/Engine/Debug.h"
#include "Platform/Storage/MemorySettings.h"
#include "Platform/Storage/SqliteSettings.h"

namespace ff {
namespace {

struct SettingsState {
    // Serialises every call: backends are single-threaded. Recursive, because an open
    // transaction holds it for its thread until it ends.
    std::recursive_mutex mutex;
    std::unique_ptr<ISettingsBackend> backend = MakeMemorySettings();
    int openScopes = 0;  // transactions open on the thread that holds the mutex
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
void Settings::Checkpoint() {
    WithBackend([](ISettingsBackend& b) { b.Checkpoint(); });
}
bool Settings::HasUnsavedChanges() {
    return WithBackend([](ISettingsBackend& b) { return b.HasUnsavedChanges(); });
}

// Swapping the store under an open transaction would commit half of it to one store and the
// rest to another.
static bool RefuseInsideTransaction(const SettingsState& state, const char* operation) {
    if (state.openScopes == 0) return false;
    Debug::LogError(std::string("Settings::") + operation +
                    " was called inside a Settings::Transaction and was ignored; end the "
                    "transaction first.");
    return true;
}

void Settings::UseBackend(std::unique_ptr<ISettingsBackend> backend) {
    if (!backend) backend = MakeMemorySettings();
    SettingsState& state = State();
    std::unique_ptr<ISettingsBackend> old;
    {
        std::lock_guard lock(state.mutex);
        if (RefuseInsideTransaction(state, "UseBackend")) return;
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
        if (RefuseInsideTransaction(state, "OpenDefault")) return false;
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

Settings::Transaction::Transaction() {
    SettingsState& state = State();
    state.mutex.lock();  // held until End(): other threads wait for the scope to finish
    ++state.openScopes;
    state.backend->BeginScope();
}

Settings::Transaction::~Transaction() {
    if (open_) End(false);
}

void Settings::Transaction::Commit() {
    assert(open_ && "Settings::Transaction::Commit: the transaction has already ended");
    if (open_) End(true);
}

void Settings::Transaction::Rollback() {
    assert(open_ && "Settings::Transaction::Rollback: the transaction has already ended");
    if (open_) End(false);
}

void Settings::Transaction::End(bool commit) {
    SettingsState& state = State();
    open_ = false;
    state.backend->EndScope(commit);
    --state.openScopes;
    state.mutex.unlock();
}

}  // namespace ff
