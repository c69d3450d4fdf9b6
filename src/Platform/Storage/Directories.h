#pragma once
// The app's standard directories.
//
//   Data()             <root>                 logs, remote configuration, analytics records
//   PersistentData()   <root>/persistent      player data: the settings database, saved paint
//   Cache()            <root>/cache           files that may be deleted at any time
//   StreamingAssets()  the repository's content/ folder (read-only designer data)
//
// <root> is the `--data-dir` given to `Configure`, else $XDG_DATA_HOME/figureforge, else
// ~/.local/share/figureforge. Without a data dir the cache follows $XDG_CACHE_HOME
// (~/.cache/figureforge) instead. Thread-safe; accessors configure the defaults on first use.

#include <string>

namespace ff {

class Directories {
  public:
    // Empty = the defaults above. Creates the folders; a folder that cannot be created is
    // logged (naming it) and its path is still returned, so later file errors name it too.
    static void Configure(const std::string& dataDir);

    static std::string Data();
    static std::string PersistentData();
    static std::string Cache();
    static std::string StreamingAssets();

    // Points streaming assets elsewhere (an installed build); empty restores the built-in path.
    static void SetStreamingAssets(const std::string& dir);
};

}  // namespace ff
