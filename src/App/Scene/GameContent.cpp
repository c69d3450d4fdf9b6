/*
 * Locates and reads content files and records set-up faults, each logged at once and kept in the
 * content for later display.
 */
#include "App/Scene/GameContent.h"

#include <fstream>
#include <sstream>

#include "Platform/Storage/Directories.h"

namespace ff::app {

void AddFault(GameContent& content, std::string fault) {
    Debug::LogError("GameScene: " + fault);
    content.faults.push_back(std::move(fault));
}

// An empty file gives an empty string, not nothing.
std::optional<std::string> ReadContentText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ContentFilePath(std::string_view file) {
    return Directories::StreamingAssets() + "/" + std::string(file);
}

}  // namespace ff::app
