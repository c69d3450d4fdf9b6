#pragma once
// The colour record of one figure: one flat colour per paintable part, in the model's part
// order, stored as JSON text under the instance ID + "_PaintingJsonSave":
//   {"PaintingPartColorSaves": [{"ID": "K_7_0", "Color": {"r": 1, "g": 0, "b": 0, "a": 1}}, ...]}
// A part that has no colour at all is written with "Color": null and keeps its template
// colour when loaded. Written when painting completes; read by every later model of the
// figure (posing model, fighter, inventory view).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Crafting/PaintableFigurePart.h"
#include "Platform/Engine/Engine.h"

struct PaintingPartColorSave {
    std::string ID;                  // the part ID
    std::optional<ff::Color> Color;  // RGBA, each 0..1; absent for a part without colour
};

struct PaintingFigureColorSave {
    std::vector<PaintingPartColorSave> PaintingPartColorSaves;

    std::string ToJson() const;
    // Nothing, with `error` set, unless `text` is a whole record with the member types above.
    static std::optional<PaintingFigureColorSave> FromJson(std::string_view text,
                                                           std::string& error);
};

using PaintablePartList = std::vector<ff::Handle<PaintableFigurePart>>;

// The colour side shared by every model root of a figure (painting, posing, fighter).
namespace FigurePaint {

std::string RecordKey(std::string_view instanceId);

// Fills an empty `parts` with the active parts under `root` in depth-first order, then gives
// every listed part (also of a list filled on the template) its ID instance ID + "_" + index,
// so that the record's entries always match.
void NameParts(ff::GameObject& root, const std::string& instanceId, PaintablePartList& parts,
               bool loadSavedPainting);

// Gives each part the colour of the entry with its part ID; entries that name no part are
// ignored and parts without an entry keep their colours, so a record of another length keeps
// what it still matches. An absent or empty record changes nothing; an unreadable one (broken
// text, wrong member types, no entry for any of the parts) changes nothing either, with one
// warning that names the figure, once a run for each figure and record.
void LoadColors(const std::string& instanceId, const PaintablePartList& parts);

// The record of the parts as they are now; parts that no longer exist are left out.
PaintingFigureColorSave CollectColors(const PaintablePartList& parts);
// Writes the record, replacing any earlier one; other figures' records are not touched.
void SaveColors(const std::string& instanceId, const PaintablePartList& parts);

// The record of a figure that is not painted yet: an entry without colour for each part that
// a copy of the painting model `modelPrototype` will list, so every model shows its template
// colours until painting replaces it. Written with the purchase, so that a bought figure has
// its colour record even when the game ends before painting is done.
PaintingFigureColorSave UnpaintedRecord(const ff::GameObject& modelPrototype,
                                        const std::string& instanceId);

}  // namespace FigurePaint
