#pragma once
// The record beside each cached file: its version, the server's Content-Type and the
// extension the data file carries.
//
//   {"fileVersion": 2, "mimeType": "image/png", "fileExtension": ".png"}

#include <cstdint>
#include <optional>
#include <string>

namespace Orvane::Assets {

struct AssetMetadata {
    uint32_t fileVersion = 0;
    std::string mimeType;
    std::string fileExtension;  // part of the data file's name; may be empty

    // Nothing when the file is missing, empty or not such a record.
    [[nodiscard]] static std::optional<AssetMetadata> Read(const std::string& path);
    // Written to a temporary file and renamed into place, so a reader sees the old record or
    // the new one, never half of one. False when the file cannot be written.
    [[nodiscard]] bool Write(const std::string& path) const;

    // ".png" for "image/png" and the like; empty for types without one.
    [[nodiscard]] static std::string ExtensionForMimeType(const std::string& mimeType);
};

}  // namespace Orvane::Assets
