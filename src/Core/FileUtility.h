#pragma once
// File locations relative to the app's standard directories, and the checks that keep paths
// that come from outside (configured names, addresses) inside them.

#include <optional>
#include <string>
#include <string_view>

namespace Orvane {

enum class TargetDirectory {
    Global = 0,              // the path is used as given
    DataPath = 1,            // the app's data directory
    PersistentDataPath = 2,  // the app's persistent storage
    Cache = 3,               // the app's temporary cache
    StreamingAssets = 4,     // files shipped with the app (content/)
};

class FileUtility {
  public:
    // The directory's absolute path; empty for Global and for values outside the enum.
    [[nodiscard]] static std::string DirectoryPath(TargetDirectory directory);

    // For Global the path as given; otherwise the directory joined with the relative path.
    // Empty (and an error logged) when the directory value is unknown or the joined path
    // would leave the directory ("../x", an absolute path).
    [[nodiscard]] static std::string GetGlobalPathToFile(std::string_view relativeFilePath,
                                                         TargetDirectory targetDirectory);

    // root / relative, normalised, when it stays under root; nothing otherwise.
    [[nodiscard]] static std::optional<std::string> JoinUnder(std::string_view root,
                                                              std::string_view relative);
    // Whether `path` is `root` or lies below it, after resolving "." and "..".
    [[nodiscard]] static bool IsUnder(std::string_view root, std::string_view path);

    // The last path segment of an address, percent-decoded, without query or fragment, reduced
    // to a name that is safe as one file name: no separators, no "." or "..", no control
    // characters, at most 96 bytes. "download" when nothing usable is left.
    [[nodiscard]] static std::string SafeFileNameFromUrl(std::string_view url);
    // The same reduction for a name that is already decoded.
    [[nodiscard]] static std::string SafeFileName(std::string_view name);

    // Deletes the file; with `removeEmptyParents`, then each parent directory that is empty,
    // walking up but never past (nor removing) `stopAt`.
    static void DeleteFile(const std::string& path, bool removeEmptyParents,
                           const std::string& stopAt);
};

}  // namespace Orvane
