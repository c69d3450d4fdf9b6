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
    // Empty = the defaults above, made at their first use; a data dir's folders are made
    // now. A folder that cannot be made is remembered for DataFolderProblem (not logged: the
    // caller decides what it means) and its path is still returned, so later file errors name
    // it too.
    static void Configure(const std::string& dataDir);

    // Empty when the data and persistent folders exist and a file can be made in each; else one
    // message naming the folder, the reason (no search permission, a link loop, a path too
    // long, not a folder, read-only) and the fix. Never throws.
    [[nodiscard]] static std::string DataFolderProblem();

    static std::string Data();
    static std::string PersistentData();
    static std::string Cache();
    static std::string StreamingAssets();

    // Points streaming assets elsewhere (an installed build); empty restores the built-in path.
    static void SetStreamingAssets(const std::string& dir);
};

}  // namespace ff
