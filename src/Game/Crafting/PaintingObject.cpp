/*
 * Saves and reloads a list of painted surfaces, each under a name made from its index; empty
 * handles are skipped but keep their number.
 */
#include "Game/Crafting/PaintingObject.h"

bool PaintingObject::Save() const {
    bool ok = true;
    // The save stands before "&& ok", so one failure does not stop the later surfaces.
    for (size_t k = 0; k < PaintableTextures.size(); ++k)
        if (const ff::PaintableSurface* surface = PaintableTextures[k].Get())
            ok = surface->Save(SaveNameOf(k)) && ok;
    return ok;
}

bool PaintingObject::Load() {
    bool ok = true;
    for (size_t k = 0; k < PaintableTextures.size(); ++k)
        if (ff::PaintableSurface* surface = PaintableTextures[k].Get())
            ok = surface->Load(SaveNameOf(k)) && ok;
    return ok;
}

std::shared_ptr<ff::Texture> PaintingObject::GetSavedTexture2D(const std::string& saveName) {
    return ff::PaintStorage::LoadTexture(saveName);
}
