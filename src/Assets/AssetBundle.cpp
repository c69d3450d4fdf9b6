/*
 * Writes named byte blobs into one archive file and reads them back in steps. OpenIndex checks the
 * header and the index and works out where each entry's data lies; ReadSome then loads and
 * verifies entries in index order, and LoadAsset can return those read so far. Register publishes
 * a bundle under its name in a process-wide registry guarded by a mutex, and Unload takes it out
 * again. The registry holds weak pointers, so a bundle lives only as long as someone else owns it.
 */
#include "Assets/AssetBundle.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace Orvane::Assets {
namespace fs = std::filesystem;

namespace {

constexpr char Magic[4] = {'F', 'F', 'A', 'B'};
constexpr uint32_t FormatVersion = 1;
constexpr uint32_t MaxNameLength = 1024;
// 65536 entries, the most OpenIndex accepts in an index.
constexpr uint32_t MaxEntries = 1u << 16;

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<AssetBundle>> loaded;
};
Registry& Loaded() {
    // Allocated and never deleted, so the registry can still be used while other static objects
    // are destroyed at exit.
    static Registry* registry = new Registry();
    return *registry;
}

bool ReadU32(std::istream& in, uint32_t& value) {
    uint8_t b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    // The bytes 01 02 00 00 give 1 + (2 << 8) = 513. The top byte is widened to unsigned first,
    // since shifting 0x80 or more by 24 would reach the sign bit of an int.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}
bool ReadU64(std::istream& in, uint64_t& value) {
    uint32_t lo, hi;
    if (!ReadU32(in, lo) || !ReadU32(in, hi)) return false;
    value = lo | (static_cast<uint64_t>(hi) << 32);
    return true;
}
// The length is checked before the resize, so a damaged one cannot ask for a huge buffer. A length
// of 0 succeeds with an empty name, which the callers refuse themselves.
bool ReadName(std::istream& in, std::string& name) {
    uint32_t length;
    if (!ReadU32(in, length) || length > MaxNameLength) return false;
    name.resize(length);
    return length == 0 || static_cast<bool>(in.read(name.data(), length));
}
void WriteU32(std::ostream& out, uint32_t v) {
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}
void WriteU64(std::ostream& out, uint64_t v) {
    WriteU32(out, static_cast<uint32_t>(v));
    WriteU32(out, static_cast<uint32_t>(v >> 32));
}
void WriteName(std::ostream& out, const std::string& name) {
    WriteU32(out, static_cast<uint32_t>(name.size()));
    out.write(name.data(), static_cast<std::streamsize>(name.size()));
}

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Compares whole path parts: "a/../b" is refused, "a..b" is accepted.
    for (const auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace

// Mixes each byte in by xor and then multiplies, wrapping modulo 2^64; empty data gives the
// starting value. Write stores this result and ReadSome compares against it, so changing either
// constant makes existing bundles read as damaged.
uint64_t AssetBundle::Checksum(const uint8_t* data, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Taken from the index, so it also lists entries whose data is not read yet or has been unloaded;
// Contains and LoadAsset look at the data itself.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& e : entries_) names.push_back(e.name);
    return names;
}

// The caller shares ownership of the bytes, which therefore stay valid after Unload.
std::shared_ptr<const std::vector<uint8_t>> AssetBundle::LoadAsset(const std::string& asset) const {
    auto it = data_.find(asset);
    return it == data_.end() ? nullptr : it->second;
}

void AssetBundle::Unload() {
    data_.clear();
    if (!registered_) return;
    registered_ = false;
    std::lock_guard lock(Loaded().mutex);
    auto it = Loaded().loaded.find(name_);
    // Removes the slot only while it still refers to this bundle, so that another bundle of the
    // same name stays registered.
    if (it != Loaded().loaded.end() && it->second.lock().get() == this) Loaded().loaded.erase(it);
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(const std::string& name) {
    std::lock_guard lock(Loaded().mutex);
    auto it = Loaded().loaded.find(name);
    // A slot can outlast its bundle; lock() then gives null, the same answer as for an unknown
    // name.
    return it == Loaded().loaded.end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> bundles;
    std::lock_guard lock(Loaded().mutex);
    for (auto& [name, weak] : Loaded().loaded)
        if (auto bundle = weak.lock()) bundles.push_back(bundle);
    return bundles;
}

bool AssetBundle::Register() {
    std::lock_guard lock(Loaded().mutex);
    // operator[] adds an empty slot for a new name. An empty slot and one whose bundle is gone
    // both lock to null and are free to take; a live bundle keeps its slot, even against a second
    // Register of its own.
    auto& slot = Loaded().loaded[name_];
    if (slot.lock()) return false;
    slot = weak_from_this();
    registered_ = true;
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::OpenIndex(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::error_code ec;
    uint64_t fileSize = fs::file_size(path, ec);
    char magic[4];
    uint32_t version = 0;
    auto bundle = std::make_shared<AssetBundle>();
    bundle->path_ = path;
    if (!in.read(magic, 4) || !std::equal(magic, magic + 4, Magic) || !ReadU32(in, version)) {
        error = path + " is not an asset bundle";
        return nullptr;
    }
    if (version != FormatVersion) {
        error = path + " has bundle format " + std::to_string(version) + "; this build reads 1";
        return nullptr;
    }
    uint32_t count = 0;
    if (!ReadName(in, bundle->name_) || bundle->name_.empty() || !ReadU32(in, count) ||
        count > MaxEntries) {
        error = path + ": the bundle's header is damaged";
        return nullptr;
    }
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        if (!ReadName(in, e.name) || !ReadU64(in, e.size) || !ReadU64(in, e.checksum)) {
            error = path + ": the index ends early at entry " + std::to_string(i);
            return nullptr;
        }
        if (!IsSafeEntryName(e.name) || !seen.insert(e.name).second) {
            error = path + ": entry " + std::to_string(i) + " has a bad or repeated name";
            return nullptr;
        }
        bundle->entries_.push_back(std::move(e));
    }
    // Offsets are not stored in the file: the data begins where the index ended, and each entry
    // follows the one before.
    uint64_t offset = static_cast<uint64_t>(in.tellg());
    for (auto& e : bundle->entries_) {
        e.offset = offset;
        // The first test keeps the subtraction from wrapping below zero, and the second avoids a
        // sum that could overflow. In a file of 100 bytes at offset 40, size 60 passes (40 > 40 is
        // false) and size 70 fails (40 > 30).
        if (e.size > fileSize || offset > fileSize - e.size) {
            error = path + ": entry \"" + e.name + "\" runs past the end of the file";
            return nullptr;
        }
        offset += e.size;
    }
    // The last entry has to end exactly at the end of the file, so extra bytes after the data are
    // refused too.
    if (offset != fileSize) {
        error = path + ": the file is longer than its index says";
        return nullptr;
    }
    for (const auto& e : bundle->entries_) bundle->bytesTotal_ += e.size;
    return bundle;
}

// Opens the file anew on each call and resumes at nextEntry_. After a failure nextEntry_ still
// points at the bad entry, so another call tries it again; entries loaded earlier stay available.
bool AssetBundle::ReadSome(uint64_t budgetBytes, std::string& error) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = "cannot open " + path_;
        return false;
    }
    uint64_t read = 0;
    // At least one entry is read even when it exceeds the budget, so each successful call makes
    // progress until the end. With a budget of 100 and entries of 60 bytes, two are read: 61 is
    // below 100, 122 is not.
    while (nextEntry_ < entries_.size() && (read == 0 || read < budgetBytes)) {
        const Entry& e = entries_[nextEntry_];
        auto bytes = std::make_shared<std::vector<uint8_t>>(e.size);
        in.seekg(static_cast<std::streamoff>(e.offset));
        if (e.size && !in.read(reinterpret_cast<char*>(bytes->data()),
                               static_cast<std::streamsize>(e.size))) {
            error = path_ + ": entry \"" + e.name + "\" cannot be read";
            return false;
        }
        if (Checksum(bytes->data(), bytes->size()) != e.checksum) {
            error = path_ + ": entry \"" + e.name + "\" is damaged (checksum)";
            return false;
        }
        data_[e.name] = std::move(bytes);
        // The extra 1 makes empty entries count towards the budget; otherwise a run of them would
        // leave read at 0 and the loop going.
        read += e.size + 1;
        bytesRead_ += e.size;
        ++nextEntry_;
    }
    return true;
}

// Measured in bytes, or in entries when all of them are empty: 3 of 4 gives 0.75. Empty entries at
// the end can remain when this already says 1, so IsFullyRead is the test for completion.
float AssetBundle::ReadProgress() const {
    if (entries_.empty()) return 1.0f;
    if (bytesTotal_ == 0)
        return static_cast<float>(nextEntry_) / static_cast<float>(entries_.size());
    return static_cast<float>(bytesRead_) / static_cast<float>(bytesTotal_);
}

bool AssetBundle::Write(const std::string& name,
                        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& assets,
                        const std::string& outputPath, std::string& error) {
    if (name.empty() || name.size() > MaxNameLength) {
        error = "a bundle needs a name of 1 to 1024 bytes";
        return false;
    }
    std::set<std::string> seen;
    for (const auto& [asset, bytes] : assets) {
        if (!IsSafeEntryName(asset) || asset.size() > MaxNameLength || !seen.insert(asset).second) {
            error = "asset name \"" + asset + "\" is not a plain relative path or is repeated";
            return false;
        }
    }
    // The bundle is built under a temporary name and renamed at the end, so a failed write leaves
    // an existing file at outputPath untouched.
    std::string temp = outputPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
        out.write(Magic, 4);
        WriteU32(out, FormatVersion);
        WriteName(out, name);
        WriteU32(out, static_cast<uint32_t>(assets.size()));
        for (const auto& [asset, bytes] : assets) {
            WriteName(out, asset);
            WriteU64(out, bytes.size());
            WriteU64(out, Checksum(bytes.data(), bytes.size()));
        }
        // Must follow the same order as the index, from which the reader derives the offsets.
        for (const auto& [asset, bytes] : assets)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes so that a late write error shows in the check below. The scope
        // then closes the file before the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), outputPath.c_str()) != 0) {
        error = "cannot move the bundle to " + outputPath;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool AssetBundle::WriteFolder(const std::string& folder, const std::string& name,
                              const std::string& outputPath, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting makes the same files give the same bundle.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> assets;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        // A file that could not be opened has the fail bit set without end of file.
        if (!in && !in.eof()) {
            error = "cannot read " + file.string();
            return false;
        }
        // generic_string puts "/" between folders on every platform, the form IsSafeEntryName
        // requires.
        assets.emplace_back(fs::relative(file, folder).generic_string(), std::move(bytes));
    }
    return Write(name, assets, outputPath, error);
}

}  // namespace Orvane::Assets
