#pragma once
// Private to Platform/Storage: helpers around the SQLite settings file.

#include <memory>
#include <string>

#include "Platform/Storage/Settings.h"

namespace ff {

// An in-memory copy of every value that can be read from the settings file at `path`.
// Opened read-only and never written, so the file stays as it is. Empty when nothing can be
// read (locked, garbage, missing, not a regular file) and when the file is another program's
// database, whatever tables it has.
[[nodiscard]] std::unique_ptr<ISettingsBackend> ReadSettingsSnapshot(const std::string& path);

// Marks a settings file as ours in the SQLite header ("FFst"), so that another program's
// database is never mistaken for one.
inline constexpr int kSettingsApplicationId = 0x46467374;

}  // namespace ff
