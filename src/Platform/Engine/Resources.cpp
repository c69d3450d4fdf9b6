/*
 * Reads whole text files below a configurable content folder, checking the name before any file is
 * opened. A mutex guards the folder path, and LoadText works on a copy of it, so no lock is held
 * while files are read.
 */
#include "Platform/Engine/Resources.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace ff {
namespace {

std::mutex g_mutex;
std::string g_root = FF_DEFAULT_CONTENT_DIR;

bool IsSafeName(std::string_view name) {
    // Names are designer keys, never paths out of the content folder.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    // Two dots in a row are refused anywhere, so a..b fails as well.
    return name.find("..") == std::string_view::npos;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives an empty string, not nullopt.
    return text.str();
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (!IsSafeName(name)) return std::nullopt;
    std::string base = ContentRoot() + "/" + std::string(name);
    for (const char* ext : {"", ".txt", ".json"})
        if (auto text = ReadFile(base + ext)) return text;
    return std::nullopt;
}

std::string Resources::ContentRoot() {
    std::lock_guard lock(g_mutex);
    return g_root;
}

void Resources::SetContentRoot(std::string root) {
    std::lock_guard lock(g_mutex);
    g_root = root.empty() ? std::string(FF_DEFAULT_CONTENT_DIR) : std::move(root);
}

}  // namespace ff
