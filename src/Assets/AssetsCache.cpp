/*
 * Keeps downloaded data files and their ".meta" version records together on disk below the
 * persistent data directory. Relative paths are resolved through Full, where a refused path
 * becomes an empty string that the other functions treat as a missing file. Nothing about the
 * cache is remembered between calls, so answers reflect the disk at that moment. IsUpToDate needs
 * both the data file and its record, while ListCachedFiles starts from the records and derives the
 * data paths from them.
 */
#include "Assets/AssetsCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>

#include "Assets/AssetMetadata.h"
#include "Core/FileUtility.h"
#include "Logger/Log.h"

namespace Orvane::Assets::Cache {
namespace fs = std::filesystem;

namespace {

std::string Root() {
    return FileUtility::DirectoryPath(TargetDirectory::PersistentDataPath);
}

bool RemoveFile(const std::string& full) {
    std::error_code ec;
    // True just when something was removed; DeleteCachedFile relies on this to know whether it
    // must try the record's other name.
    return !full.empty() && fs::remove(full, ec);
}

bool IsFile(const std::string& full) {
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

}  // namespace

std::string Full(const std::string& relative) {
    return FileUtility::JoinUnder(Root(), relative).value_or(std::string());
}

bool Exists(const std::string& relative) {
    return IsFile(Full(relative));
}

bool IsUpToDate(const std::string& relative, uint32_t version) {
    // Each path is resolved once: resolving checks the whole chain of folders on disk.
    if (!Exists(relative)) return false;
    const std::string metaPath = Full(relative + ".meta");
    if (!IsFile(metaPath)) return false;
    auto meta = AssetMetadata::Read(metaPath);
    if (!meta) {
        Log::WarningFormat("Checking version of file {0}, but it does not exist!", relative);
        return false;
    }
    // With version 2 required, a record of 3 is warned about but accepted, and a record of 1 is
    // refused.
    if (meta->fileVersion > version) {
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause "
            "unexpected error in future updates.",
            relative);
    }
    return meta->fileVersion >= version;
}

void DeleteCachedFile(const std::string& relative, bool removeEmptyParents) {
    std::string full = Full(relative);
    if (full.empty()) return;
    if (!RemoveFile(full + ".meta")) {
        // Temporary files keep their record beside the name without extension: for
        // "Temp/logo_5.png" the first try is "Temp/logo_5.png.meta", the second
        // "Temp/logo_5.meta".
        fs::path p(full);
        RemoveFile((p.parent_path() / p.stem()).string() + ".meta");
    }
    FileUtility::DeleteFile(full, removeEmptyParents, Root());
}

bool MoveCachedFile(const std::string& from, const std::string& to) {
    std::string src = Full(from), dst = Full(to);
    if (src.empty() || dst.empty() || !Exists(from) || !Exists(from + ".meta")) return false;
    std::error_code ec;
    // An error here is not tested on its own: without the folder the rename below fails and
    // reports it.
    fs::create_directories(fs::path(dst).parent_path(), ec);
    fs::rename(src, dst, ec);
    if (ec) return false;
    fs::rename(src + ".meta", dst + ".meta", ec);
    return !ec;
}

std::vector<std::string> ListCachedFiles(const std::string& directory) {
    std::vector<std::string> files;
    std::string dir = Full(directory);
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return files;
    std::string root = Root();
    // Paths relative to the resolved root, as fs::relative gives them. The walk enters no
    // linked folder, so below `dir` only a linked data file needs resolving on its own;
    // the rest is resolved once for the whole walk.
    std::error_code resolveEc, dirEc;
    const fs::path resolvedRoot = fs::weakly_canonical(root, resolveEc);
    const fs::path resolvedDir = fs::weakly_canonical(dir, dirEc);
    const bool resolved = !resolveEc && !dirEc;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".meta") continue;
        if (fs::file_size(it->path(), ec) == 0) continue;
        auto meta = AssetMetadata::Read(it->path().string());
        std::string extension = meta ? meta->fileExtension : std::string();
        fs::path data = it->path();
        // Dropping ".meta" and adding the recorded extension turns "logo_5.meta" with ".png" into
        // "logo_5.png". The data file need not exist, so a record left alone is listed too.
        data.replace_extension();
        data += extension;
        std::error_code linkEc;
        if (resolved && !fs::is_symlink(fs::symlink_status(data, linkEc))) {
            // Below a root "/r", the file "/r/AssetBundles/ui/logo" becomes
            // "AssetBundles/ui/logo", the form in which CleanCache compares paths.
            fs::path inDir = data.lexically_relative(dir);
            files.push_back(
                (resolvedDir / inDir).lexically_relative(resolvedRoot).generic_string());
        } else {
            files.push_back(fs::relative(data, root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void DeleteLeftovers(const std::string& directory) {
    // Matches whole file names such as "logo.download", "logo.download.part3" and "logo.meta.tmp",
    // but not "logo.download.partial".
    static const std::regex leftover(R"(.*(\.download|\.download\.part\d+|\.meta\.tmp)$)");
    std::string dir = Full(directory);
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return;
    // Collected first and deleted after the walk, so the folders do not change under the iterator.
    std::vector<fs::path> doomed;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file() && std::regex_match(it->path().filename().string(), leftover))
            doomed.push_back(it->path());
    }
    for (const auto& p : doomed) {
        fs::remove(p, ec);
        Log::InfoFormat("Removed an unfinished download from the cache: {0}", p.string());
    }
}

std::optional<double> SecondsSinceLastAccess(const std::string& relative) {
    std::string full = Full(relative);
    struct stat st {};
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return std::nullopt;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative and still adds up: from 8.9 s to 10.2 s gives 2 - 0.7 =
    // 1.3.
    return static_cast<double>(now.tv_sec - st.st_atim.tv_sec) +
           static_cast<double>(now.tv_nsec - st.st_atim.tv_nsec) * 1e-9;
}

void MarkAccessed(const std::string& relative) {
    std::string full = Full(relative);
    if (full.empty()) return;
    // The first entry sets the access time to now, the second leaves the modification time as it
    // is.
    struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, full.c_str(), times, 0);
}

}  // namespace Orvane::Assets::Cache
