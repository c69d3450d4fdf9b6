#include "Assets/AssetMetadata.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Orvane::Assets {

std::optional<AssetMetadata> AssetMetadata::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto version = json.find("fileVersion");
    if (version == json.end() || !version->is_number_integer() || version->get<int64_t>() < 0)
        return std::nullopt;
    AssetMetadata meta;
    meta.fileVersion = version->get<uint32_t>();
    if (auto it = json.find("mimeType"); it != json.end() && it->is_string())
        meta.mimeType = it->get<std::string>();
    if (auto it = json.find("fileExtension"); it != json.end() && it->is_string())
        meta.fileExtension = it->get<std::string>();
    // An extension is part of a file name and nothing more.
    if (meta.fileExtension.find_first_of("/\\") != std::string::npos ||
        meta.fileExtension.find("..") != std::string::npos)
        return std::nullopt;
    return meta;
}

bool AssetMetadata::Write(const std::string& path) const {
    nlohmann::json json{
        {"fileVersion", fileVersion}, {"mimeType", mimeType}, {"fileExtension", fileExtension}};
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << json.dump();
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string AssetMetadata::ExtensionForMimeType(const std::string& mimeType) {
    // Parameters such as "; charset=utf-8" do not change the kind of file.
    std::string type = mimeType.substr(0, mimeType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (type == "video/mp4") return ".mp4";
    if (type == "text/html") return ".html";
    if (type == "image/png") return ".png";
    if (type == "image/gif") return ".gif";
    if (type == "image/jpg" || type == "image/jpeg") return ".jpg";
    return {};
}

}  // namespace Orvane::Assets
