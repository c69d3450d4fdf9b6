#pragma once
// Keeps the player's files where the platform keeps them for good.
//
// On the desktop the data folder is on disk, so there is nothing to do. In a browser it is
// memory backed by the page's persistent storage (IndexedDB): after every frame in which a
// file of the data folder changed (the settings store commits each saved action at once),
// the folder is written there in one transaction, so a tab closed meanwhile loses at most that
// frame's changes and never leaves a part of them.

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
