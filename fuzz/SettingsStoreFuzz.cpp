// The settings file lives in the player's data folder, where a kill, a full disk or another
// program can leave any bytes in it and in its write-ahead log. Whatever lies there, the store
// must open it, or refuse it with a message and leave the folder exactly as it was (the
// read-only copy taken then must not harm it either); a store that opens must keep a write
// across closing and opening again, so a damaged file never gets worse.
//
// Input: one byte of flags, then the file. With flag 1 a 32-bit little-endian length follows
// it, and the bytes past that length are the write-ahead log.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Storage/SqliteSettings.h"

namespace {

namespace fs = std::filesystem;

// Name and content of every file in the folder.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void Clear(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const fuzz::ScratchFolder folder("settings");
    if (size == 0) return 0;
    const bool withLog = data[0] & 1;
    std::string_view rest = fuzz::Text(data + 1, size - 1);
    std::string_view file = rest, log;
    if (withLog && rest.size() >= 4) {
        const auto* n = reinterpret_cast<const uint8_t*>(rest.data());
        const size_t length = n[0] | n[1] << 8 | n[2] << 16 | static_cast<size_t>(n[3]) << 24;
        rest.remove_prefix(4);
        file = rest.substr(0, length);
        log = rest.substr(file.size());
    }

    Clear(folder.path());
    const std::string path = (folder.path() / "settings.db").string();
    fuzz::WriteFile(path, file);
    if (withLog) fuzz::WriteFile(path + "-wal", log);
    const auto before = Contents(folder.path());

    std::string error;
    auto store = ff::OpenSqliteSettings(path, &error);
    if (!store) {
        if (error.empty()) __builtin_trap();
        if (Contents(folder.path()) != before) __builtin_trap();
        auto snapshot = ff::ReadSettingsSnapshot(path);
        (void)snapshot->GetString("PlayerFigureInventory", "");
        if (Contents(folder.path()) != before) __builtin_trap();
        return 0;
    }
    store->SetString("fuzz-text", "kept");
    store->SetInt("fuzz-count", 7);
    store->BeginScope();
    store->SetInt("fuzz-count", 8);
    store->EndScope(false);
    store.reset();

    auto again = ff::OpenSqliteSettings(path, &error);
    if (!again || again->GetString("fuzz-text", "") != "kept" ||
        again->GetInt("fuzz-count", 0) != 7) {
        __builtin_trap();
    }
    return 0;
}
