/*
 * Builds paths inside the app's directories and turns names from addresses into usable file names.
 * GetGlobalPathToFile looks up the root and passes it to JoinUnder, which joins, normalises and
 * asks IsUnder whether the result is still below the root; a refusal travels back as an empty
 * string. SafeFileNameFromUrl cuts the last segment out of an address, decodes it and leaves the
 * reduction to SafeFileName. DeleteFile uses the same IsUnder check while it clears empty parents.
 */
#include "Core/FileUtility.h"

#include <filesystem>

#include "Logger/Log.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {
namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass: "%20" becomes a space, "%252F" becomes "%2F", and an escape that is
// cut short or not hexadecimal, such as "%2" or "%zz", is copied as it stands.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

fs::path Normal(std::string_view path) {
    std::error_code ec;
    // weakly_canonical follows symbolic links in the part of the path that exists and tidies the
    // rest by text alone, so files not yet created work too. On an error only the textual clean-up
    // is left.
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec) p = fs::absolute(fs::path(path)).lexically_normal();
    return p;
}

}  // namespace

std::string FileUtility::DirectoryPath(TargetDirectory directory) {
    switch (directory) {
        case TargetDirectory::DataPath:
            return ff::Directories::Data();
        case TargetDirectory::PersistentDataPath:
            return ff::Directories::PersistentData();
        case TargetDirectory::Cache:
            return ff::Directories::Cache();
        case TargetDirectory::StreamingAssets:
            return ff::Directories::StreamingAssets();
        case TargetDirectory::Global:
            break;
    }
    return {};
}

std::string FileUtility::GetGlobalPathToFile(std::string_view relativeFilePath,
                                             TargetDirectory targetDirectory) {
    if (targetDirectory == TargetDirectory::Global) return std::string(relativeFilePath);
    std::string root = DirectoryPath(targetDirectory);
    if (root.empty()) {
        Log::ErrorFormat("Unknown value {0} of argument targetDirectory.",
                         static_cast<int>(targetDirectory));
        return {};
    }
    auto joined = JoinUnder(root, relativeFilePath);
    if (!joined) {
        Log::ErrorFormat("Path \"{0}\" leaves the directory {1}; it is refused.", relativeFilePath,
                         root);
        return {};
    }
    return *joined;
}

bool FileUtility::IsUnder(std::string_view root, std::string_view path) {
    fs::path base = Normal(root);
    fs::path full = Normal(path);
    // Compares whole path elements, not characters: with root /data/app, /data/app/x matches but
    // /data/apple does not, though it begins with the same text.
    auto [baseEnd, fullIt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // A trailing separator of the root reads as an empty last element.
    return baseEnd == base.end() || (std::next(baseEnd) == base.end() && baseEnd->empty());
}

std::optional<std::string> FileUtility::JoinUnder(std::string_view root,
                                                  std::string_view relative) {
    fs::path rel(relative);
    // Joining an absolute path with the / operator would replace the root altogether, so such
    // paths are turned away first.
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    fs::path joined = (fs::path(root) / rel).lexically_normal();
    if (!IsUnder(root, joined.string())) return std::nullopt;
    std::string out = joined.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string FileUtility::SafeFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        unsigned char u = static_cast<unsigned char>(c);
        bool unsafe = u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' ||
                      c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(unsafe ? '_' : c);
    }
    // Leading dots would make hidden files or "..".
    size_t firstKept = out.find_first_not_of('.');
    out = firstKept == std::string::npos ? std::string() : out.substr(firstKept);
    // The cut comes before the trailing trim because it can itself leave a space or dot at the
    // end.
    if (out.size() > 96) out.resize(96);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out.empty() ? std::string("download") : out;
}

std::string FileUtility::SafeFileNameFromUrl(std::string_view url) {
    std::string_view rest = url;
    if (size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest = rest.substr(scheme + 3);
    // Done before the slash search: a query such as ?next=/a/b would otherwise supply the last
    // segment.
    if (size_t end = rest.find_first_of("?#"); end != std::string_view::npos)
        rest = rest.substr(0, end);
    size_t slash = rest.find('/');
    std::string_view path =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last segment of the decoded path: an encoded "/" must not make a new segment.
    std::string decoded = PercentDecode(path.substr(path.empty() ? 0 : path.rfind('/') + 1));
    // A segment "b%2Fc.png" has been decoded to "b/c.png" by now and ends up as "c.png".
    if (size_t cut = decoded.find_last_of("/\\"); cut != std::string::npos)
        decoded = decoded.substr(cut + 1);
    return SafeFileName(decoded);
}

void FileUtility::DeleteFile(const std::string& path, bool removeEmptyParents,
                             const std::string& stopAt) {
    std::error_code ec;
    // The result is ignored; if the file is still there, its directory is not empty and the walk
    // below ends at once.
    fs::remove(path, ec);
    if (!removeEmptyParents) return;
    fs::path stop = Normal(stopAt);
    for (fs::path dir = Normal(path).parent_path(); !dir.empty() && dir != stop;
         dir = dir.parent_path()) {
        if (!IsUnder(stop.string(), dir.string())) break;
        if (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)) break;
        fs::remove(dir, ec);
        if (dir == dir.parent_path()) break;
    }
}

}  // namespace Orvane
