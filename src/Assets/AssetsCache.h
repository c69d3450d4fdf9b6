#pragma once
// File operations on the assets cache. Paths are relative to the persistent data directory
// and are refused (treated as absent) when they would leave it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Assets::Cache {

// The full path of a relative cache path; empty when it would leave the persistent folder.
[[nodiscard]] std::string Full(const std::string& relative);
[[nodiscard]] bool Exists(const std::string& relative);

// The file and relative + ".meta" exist and the recorded version is `version` or more (a
// higher one is warned about). `label` names the file in warnings.
[[nodiscard]] bool IsUpToDate(const std::string& relative, uint32_t version);

// Deletes relative + ".meta" (or, when missing, the record named after the path without its
// extension) and the file; with `removeEmptyParents` each emptied folder above it too.
void DeleteCachedFile(const std::string& relative, bool removeEmptyParents);

// Moves the file and its record to `to` (replacing what is there), data first, record last.
[[nodiscard]] bool MoveCachedFile(const std::string& from, const std::string& to);

// The relative data path of every non-empty record under `directory`, in all subfolders.
[[nodiscard]] std::vector<std::string> ListCachedFiles(const std::string& directory);

// Deletes what an interrupted download or record write left under `directory`.
void DeleteLeftovers(const std::string& directory);

// Seconds since the file was last read or marked used; nothing when it is missing.
[[nodiscard]] std::optional<double> SecondsSinceLastAccess(const std::string& relative);
// Marks the file as used now (its access time), so that retention counts from here.
void MarkAccessed(const std::string& relative);

}  // namespace Orvane::Assets::Cache
