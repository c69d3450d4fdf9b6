/*
 * Reads and writes the small JSON record kept beside a cached file, and maps a Content-Type to the
 * file extension stored in it. Read treats a record it cannot accept like a missing one.
 */
#include "Assets/AssetMetadata.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Platform/Data/Json.h"

namespace Orvane::Assets {

std::optional<AssetMetadata> AssetMetadata::Read(const std::string& path) {
    ff::data::Error parseError;
    auto document = ff::data::ParseFile(path, parseError);
    if (!document) return std::nullopt;
    ff::data::Reader reader(*document);
    ff::data::Field root = reader.Root();
    AssetMetadata meta;
    meta.fileVersion =
        static_cast<uint32_t>(root["fileVersion"].Int64({.min = 0, .max = 4294967295.0}));
    meta.mimeType = root["mimeType"].String("");
    meta.fileExtension = root["fileExtension"].String("");
    // Asked after the last field, so that the answer covers all three.
    if (!reader.ok()) return std::nullopt;
    // An extension is part of a file name and nothing more.
    if (meta.fileExtension.find_first_of("/\\") != std::string::npos ||
        meta.fileExtension.find("..") != std::string::npos)
        return std::nullopt;
    return meta;
}

bool AssetMetadata::Write(const std::string& path) const {
    nlohmann::json json{
        {"fileVersion", fileVersion}, {"mimeType", mimeType}, {"fileExtension", fileExtension}};
    // In the same folder as the target, so the rename stays within one file system.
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

// "text/html; charset=utf-8" is cut at the ";" to "text/html" and gives ".html". Without a ";"
// find returns npos and substr keeps the whole text.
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
