#pragma once
// Asset bundles: one archive file holding named assets (any bytes), with the registry of
// bundles loaded now.
//
// File layout (little-endian):
//   "FFAB" | u32 format version (1) | u32 name length | name
//   | u32 entry count | per entry: u32 name length, name, u64 size, u64 FNV-1a-64 of the data
//   | the data of every entry, in index order
// Entry names are relative paths with "/" between folders; "..", absolute names and
// duplicates are refused when the bundle is read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Assets {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
  public:
    struct Entry {
        std::string name;
        uint64_t size = 0;
        uint64_t checksum = 0;
        uint64_t offset = 0;  // in the file
    };

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& asset) const { return data_.count(asset) != 0; }
    // The asset's bytes; null when the bundle has none of that name or is unloaded.
    std::shared_ptr<const std::vector<uint8_t>> LoadAsset(const std::string& asset) const;

    // Forgets the data and leaves the loaded registry.
    void Unload();

    // A bundle of this name that is loaded now, or null.
    static std::shared_ptr<AssetBundle> FindLoaded(const std::string& name);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

    // ---- reading in steps (the loader reads a few entries per frame) ----
    // Reads and checks the header and index; nothing (and `error`) when the file is not a
    // whole bundle.
    static std::shared_ptr<AssetBundle> OpenIndex(const std::string& path, std::string& error);
    // Reads the next entries up to about `budgetBytes`; false (and `error`) on a bad entry.
    bool ReadSome(uint64_t budgetBytes, std::string& error);
    bool IsFullyRead() const { return nextEntry_ >= entries_.size(); }
    float ReadProgress() const;
    // Joins the loaded registry; false when a bundle of the same name is loaded already.
    bool Register();

    // ---- writing ----
    // Every regular file under `folder` (sorted by name), as a bundle named `name`.
    static bool WriteFolder(const std::string& folder, const std::string& name,
                            const std::string& outputPath, std::string& error);
    static bool Write(const std::string& name,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& assets,
                      const std::string& outputPath, std::string& error);

    static uint64_t Checksum(const uint8_t* data, size_t size);

  private:
    std::string name_;
    std::string path_;
    std::vector<Entry> entries_;
    size_t nextEntry_ = 0;
    uint64_t bytesRead_ = 0;
    uint64_t bytesTotal_ = 0;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> data_;
    bool registered_ = false;
};

}  // namespace Orvane::Assets
