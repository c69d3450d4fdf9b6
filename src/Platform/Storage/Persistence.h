#pragma once
// Keeps the player's files where the platform keeps them for good.
//
// On the desktop the data folder is on disk, so there is nothing to do. In a browser it is
// memory backed by the page's persistent storage (IndexedDB). The settings store's commits
// reach it at once: each one syncs its file, and the browser build turns a sync into a write
// of the folder to IndexedDB that the program waits for. Files written without a sync (saved
// paint, downloads, analytics records) are written there after every frame in which one
// changed. Each write is one transaction, so a tab closed meanwhile loses at most that
// change and never leaves a part of it.

#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Event.h"

namespace ff {

class Persistence {
  public:
    // Checks the data folder at the end of each frame; keep the connection while the engine
    // runs.
    [[nodiscard]] static Connection Install(Engine& engine);
    // Writes what changed now (the page is being hidden or closed).
    static void Flush();
};

}  // namespace ff
