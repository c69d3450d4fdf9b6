#include <emscripten.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Persistence.h"

// The data folder is emscripten's IDBFS: files in memory, written to IndexedDB by the page
// (Module.figforgePersist in web/pre.js, one transaction per write, a write asked for while
// one runs folded into the next).

namespace ff {
namespace {

EM_JS(void, PersistDataFolder, (), {
    if (Module.figforgePersist) Module.figforgePersist();
});

// A fingerprint of the folder: every file's path, size and change time. The store rewrites
// pages in place, so the size alone would miss most changes.
size_t Fingerprint(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    size_t seed = 0;
    auto mix = [&seed](size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    };
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        mix(std::hash<std::string>()(it->path().string()));
        mix(static_cast<size_t>(it->file_size(error)));
        mix(static_cast<size_t>(it->last_write_time(error).time_since_epoch().count()));
    }
    return seed;
}

size_t& LastFingerprint() {
    static size_t last = 0;
    return last;
}

void PersistIfChanged() {
    const size_t now = Fingerprint(Directories::Data());
    if (now == LastFingerprint()) return;
    LastFingerprint() = now;
    PersistDataFolder();
}

}  // namespace

Connection Persistence::Install(Engine& engine) {
    LastFingerprint() = Fingerprint(Directories::Data());  // as read back from the browser
    return engine.AddSystem(FrameStage::Render, [] { PersistIfChanged(); });
}

void Persistence::Flush() {
    PersistIfChanged();
}

}  // namespace ff
