#pragma once
// Texture snapshots of painted surfaces, by name: texture k of the list is kept under
// SaveID + "_" + k in the saved-paint folder. The crafting flow keeps colours in colour records
// instead; this serves views that want the painted surface itself.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Paint/Paint.h"
#include "Platform/Render/Texture.h"

class PaintingObject : public ff::Component {
  public:
    std::string SaveID;
    std::vector<ff::Handle<ff::PaintableSurface>> PaintableTextures;

    // False when a surface could not be saved (logged; a bad SaveID saves nothing).
    bool Save() const;
    // Replaces each surface's colours with its snapshot; a missing or mismatched snapshot
    // leaves that surface as it was (logged). False when any one was not loaded.
    bool Load();
    // The snapshot saved under `saveName` as a new texture; null (logged) when there is none.
    static std::shared_ptr<ff::Texture> GetSavedTexture2D(const std::string& saveName);

    std::string SaveNameOf(size_t index) const { return SaveID + "_" + std::to_string(index); }
};
